#pragma once
// Milestone rows, written by `award` and `unlock_logro`. Each insert is one
// statement whose failure the callers ignore; the row's time comes from the
// column default (local date and time).
#include <cstdint>
#include <string_view>

#include "core/database.h"
#include "core/result.h"

namespace nuvel::gamification {

Result<void> record_nivel_hito(Database& db, std::int64_t level);
Result<void> record_logro_hito(Database& db, std::string_view id);

}  // namespace nuvel::gamification
