#pragma once
// Sync files: each device keeps its whole data as one backup document named
// after its device id, in a shared folder or on a WebDAV server, and merges
// the files of the other devices that it finds there. This is the one merger
// of other devices' sync files, for folder and WebDAV synchronisation alike.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/result.h"
#include "transfer/merge.h"

namespace nuvel::transfer {

inline constexpr std::string_view kSyncFilePrefix = "nuvel-sync-";
inline constexpr std::string_view kSyncFileSuffix = ".nuvel_bk";

// "nuvel-sync-" + device id + ".nuvel_bk".
std::string own_sync_file_name(std::string_view device_id);

// Whether a sync file text is a sealed envelope, whatever its password; read
// without opening it.
bool is_sealed_backup_text(std::string_view text);

// Whether a sync file text is a backup document that opens without a
// password: one that is not sealed.
bool is_plain_backup_text(const std::string& text);

// Merges the sync file texts of other devices, in the order given, each
// opened with `password` (the empty text opens only plain files). A text
// that cannot be opened is left out and counted in `ilegibles`; only when
// none opens and one failed on the password is the answer
// "CONTRASEÑA_INCORRECTA". With `automatico`, a
// "pre-fusion" local backup is written into `backups_folder` before anything
// is merged, and a document whose newest change lies more than 48 hours
// ahead of this device's clock is left out and counted in `omitidos_reloj`.
// Each document is merged in its own transaction; the first failure ends the
// call and the documents merged before it stay merged. The caller holds the
// database mutex for the whole call.
Result<ResumenFusion> merge_sync_file(Database& db, const std::vector<std::string>& texts, const std::string& password,
                                      const std::filesystem::path& backups_folder, bool automatico);

}  // namespace nuvel::transfer
