#pragma once
// Command `import_data`: applies a backup file that the user picked, merging
// it into the local data or replacing all local data with it.
#include <optional>
#include <string>

#include "core/estado_app.h"
#include "core/result.h"
#include "transfer/merge.h"

namespace nuvel::transfer {

inline constexpr const char* kModoInvalidoText = "Modo de importación inválido (fusionar | reemplazar).";

// "fusionar" merges, "reemplazar" and an absent mode replace; any other text
// is refused before anything is read, so a mistyped mode can never discard
// the local data. Merging needs a document whose version is an integer
// above 2 (older rows carry no identities). A replace first writes a
// "pre-fusion" local backup, and does not go ahead without it.
Result<ResumenFusion> import_data(EstadoApp& state, std::string json, std::optional<std::string> password,
                                  std::optional<std::string> modo);

}  // namespace nuvel::transfer
