#pragma once
// The gamification settings merge by rules of their own rather than by change
// time, so that what one device earned is never lost to another: counter maps
// keep the larger value per device, achievements are united, streaks keep the
// larger number and day marks the later day.
#include <cstdint>
#include <span>

#include "backup_rows.h"
#include "core/database.h"
#include "core/result.h"

namespace nuvel::transfer {

// Merges the document's gamification rows of `settings`, in document order,
// each against the local value as this transaction sees it. Answers the
// number of writes; a failed read or write ends the merge with its error.
// A row older than (or as old as) a local deletion of its key is skipped, so
// a progress reset is not undone by the next sync.
Result<std::uint32_t> merge_gamification_rows(Database& db, std::span<const Row> rows);

}  // namespace nuvel::transfer
