#pragma once
// Folder synchronisation: this device writes its sync file into a folder that
// every device reaches (a synchronised or network folder) and merges the
// sync files of the other devices found there (`sincronizar_carpeta`, in
// transfer/commands.h).
#include <string_view>

namespace nuvel::transfer {

// Whether a folder entry is another device's sync file: "nuvel-sync-" and
// ".nuvel_bk" around anything at all, and not this device's own name
// (compared exactly).
bool is_foreign_sync_file(std::string_view own_name, std::string_view entry);

}  // namespace nuvel::transfer
