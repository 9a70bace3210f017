#pragma once
// Local backups: whole-database backup documents kept in the data folder's
// "respaldos", written once a local day at start-up ("diario") and before
// every automatic merge or replacing import ("pre-fusion"), so the user can go
// back to an earlier state of all data.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/estado_app.h"
#include "core/json.h"
#include "core/result.h"
#include "transfer/commands.h"
#include "transfer/merge.h"

namespace nuvel::transfer {

inline constexpr std::string_view kBackupPrefix = "nuvel-respaldo-";
inline constexpr std::string_view kBackupSuffix = ".nuvel_bk";
inline constexpr std::string_view kLabelDiario = "diario";
inline constexpr std::string_view kLabelPreFusion = "pre-fusion";
// Per label, so frequent automatic merges never push out the daily backups.
inline constexpr std::size_t kBackupsKeptPerLabel = 5;
// The local date of the last daily backup written; this device's own.
inline constexpr const char* kLastDailyBackupSetting = "respaldo_local_ultimo_dia";

// ---- Names ----

// "nuvel-respaldo-" YYYYMMDD any-character HHMMSS "-" label ".nuvel_bk",
// with a label of at least one byte; the digits are not checked as a date.
std::optional<RespaldoLocal> parse_backup_file_name(std::string_view name);

// ---- Writing ----

// Writes a backup of the whole database, sealed with the stored backup
// password when one is set, into `folder` (created when missing), named by the
// database's UTC clock and `label`; then keeps the five newest backups of that
// label. The caller has the connection to itself for the whole call.
Result<void> write_backup_file(Database& db, const std::filesystem::path& folder, std::string_view label);

// The start-up step: clears what backups cut short by an ended process left
// (never another process's write in progress), then makes one "diario" backup
// per local date. It reports nothing and never stops start-up; a failed backup
// is tried again at the next start.
void daily_local_backup(Database& db, const std::filesystem::path& folder);

// The commands over the list are in transfer/commands.h.

}  // namespace nuvel::transfer
