#pragma once
// The transfer command bodies, in the order of the command table: export,
// import, the local backups and folder synchronisation.
#include <optional>
#include <string>
#include <vector>

#include "core/answer.h"
#include "core/estado_app.h"
#include "core/json.h"
#include "core/result.h"
#include "core/sentences.h"
#include "core/shell_inputs.h"
#include "transfer/merge.h"

namespace nuvel::transfer {

// One backup of the local list (local_backups.h). `fecha_iso` is the UTC
// time of the name as YYYY-MM-DDTHH:MM:SS, without a zone designator.
struct RespaldoLocal {
  std::string archivo;
  std::string fecha_iso;
  std::string etiqueta;
};
void to_json(OrderedJson& j, const RespaldoLocal& r);

// `export_data`: the export text, plain or sealed, answered as a JSON string.
Result<JsonText> export_data(EstadoApp& state, std::optional<std::string> password);

// `export_to_file`: the same export written to `ruta`, a file the user picked
// in the save dialog, so that the document never travels through the page.
// The file is read back, and written once more when it came out empty; a
// second empty read answers kExportCameOutEmptyText.
Result<void> export_to_file(EstadoApp& state, PickedFiles& files, std::string ruta,
                            std::optional<std::string> password);

// `import_data` applies a backup file that the user picked, merging it into
// the local data or replacing all local data with it. "fusionar" merges,
// "reemplazar" and an absent mode replace; any other text is refused before
// anything is read, so a mistyped mode can never discard the local data.
// Merging needs a document whose version is an integer above 2 (older rows
// carry no identities). A replace first writes a "pre-fusion" local backup,
// and does not go ahead without it.
Result<ResumenFusion> import_data(EstadoApp& state, std::string json, std::optional<std::string> password,
                                  std::optional<std::string> modo);

// `import_from_file`: `import_data` of the file at `ruta`, one the user picked
// in the open dialog, read where it lies rather than through the page.
Result<ResumenFusion> import_from_file(EstadoApp& state, PickedFiles& files, std::string ruta,
                                       std::optional<std::string> password, std::optional<std::string> modo);

// `check_import_file`: whether the file at `ruta` is a backup that an import
// can take, asked as soon as the user picks it: a plain document, or a sealed
// one (which only its password can open). Otherwise the reader's error text.
Result<void> check_import_file(PickedFiles& files, std::string ruta);

// The backups of the folder, newest first; a missing folder gives none.
Result<std::vector<RespaldoLocal>> listar_respaldos_locales(EstadoApp& state);

// Replaces all data with one backup of the folder.
Result<ResumenFusion> restaurar_respaldo_local(EstadoApp& state, std::string archivo,
                                               std::optional<std::string> password);

// `sincronizar_carpeta`. Writes this device's sync file (sealed unless
// `password` is empty) into `carpeta`, which must be an absolute path, then
// merges every other device's file there that is a regular file, in the
// ascending order of their names. The folder is created only when its parent
// exists, so a missing mount or drive answers its error instead of syncing
// into a new local folder.
Result<ResumenFusion> sincronizar_carpeta(EstadoApp& state, std::string carpeta, std::string password, bool automatico);

}  // namespace nuvel::transfer
