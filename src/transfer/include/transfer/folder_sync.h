#pragma once
// Folder synchronisation: this device writes its sync file into a folder that
// every device reaches (a synchronised or network folder) and merges the
// sync files of the other devices found there.
#include <string>
#include <string_view>

#include "core/estado_app.h"
#include "core/result.h"
#include "transfer/merge.h"

namespace nuvel::transfer {

// Whether a folder entry is another device's sync file: "nuvel-sync-" and
// ".nuvel_bk" around anything at all, and not this device's own name
// (compared exactly).
bool is_foreign_sync_file(std::string_view own_name, std::string_view entry);

inline constexpr const char* kRelativeFolderText = "Carpeta inválida (debe ser una ruta absoluta).";

// Command `sincronizar_carpeta`. Writes this device's sync file (sealed
// unless `password` is empty) into `carpeta`, which must be an absolute path,
// then merges every other device's file there that is a regular file, in the
// ascending order of their names. The folder is created only when its parent
// exists, so a missing mount or drive answers its error instead of syncing
// into a new local folder.
Result<ResumenFusion> sincronizar_carpeta(EstadoApp& state, std::string carpeta, std::string password,
                                          bool automatico);

}  // namespace nuvel::transfer
