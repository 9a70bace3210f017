#pragma once
// The merge engine over a document's rows, as the backup reader
// (envelope.h) hands them over.
#include <cstdint>

#include "backup_rows.h"
#include "core/database.h"
#include "core/result.h"
#include "transfer/merge.h"

namespace nuvel::transfer {

// A merge summary's count plus more, held at the largest count rather than
// wrapping round.
inline std::uint32_t add_count(std::uint32_t a, std::uint64_t b) {
  const std::uint64_t sum = static_cast<std::uint64_t>(a) + b;
  return sum > UINT32_MAX || sum < b ? UINT32_MAX : static_cast<std::uint32_t>(sum);
}

// `merge` true merges ("fusionar"), false replaces ("reemplazar"). The caller
// holds the database mutex; the engine runs its own transaction, so it must
// not be called inside another one.
Result<ResumenFusion> merge_import_document(Database& db, const BackupRows& document, bool merge);

// The same for a document the user chose (an import, a restore): a failure,
// rolled back, says so in the native side's sentence, the database's own
// words after it.
Result<ResumenFusion> apply_chosen_document(Database& db, const BackupRows& document, bool merge);

}  // namespace nuvel::transfer
