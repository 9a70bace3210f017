#pragma once
// The merge engine over a document's rows, as the readers of backup texts
// hand them over (transfer/merge.h takes a Json tree and reads its rows).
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

Result<ResumenFusion> merge_import_document(Database& db, const BackupRows& document, bool merge);

}  // namespace nuvel::transfer
