#pragma once
// What the merge engine answers. It applies one backup document to the
// database inside one transaction, either merging it row by row (the newer
// change wins, deletions travel as tombstones, gamification settings by their
// own rules) or replacing all synced data with it. Either the whole document
// is applied or nothing of it.
#include <cstdint>
#include <string>

#include "core/database.h"
#include "core/json.h"
#include "core/result.h"

namespace nuvel::transfer {

inline constexpr const char* kModoFusionar = "fusionar";
inline constexpr const char* kModoReemplazar = "reemplazar";

// What a merge did. Counts are of rows inserted or updated per table group;
// `borradas` counts local rows deleted by the document's tombstones.
struct ResumenFusion {
  std::string modo;
  std::uint32_t tareas = 0;
  std::uint32_t eventos = 0;
  std::uint32_t horarios = 0;
  std::uint32_t notas = 0;
  std::uint32_t ajustes = 0;
  std::uint32_t sesiones = 0;
  std::uint32_t borradas = 0;
  std::uint32_t total = 0;
  bool reloj_sospechoso = false;
  // Filled only by the caller that merges several documents and leaves some
  // out for their clock.
  std::uint32_t omitidos_reloj = 0;
  // Filled only by the sync-file merge and the two syncs around it: the
  // other devices' sync files that could not be read or opened (gone, too
  // large, not text, not a document, a seal this password does not open),
  // and so were not merged.
  std::uint32_t ilegibles = 0;
  // Rows left out because a cell of theirs could not be stored as its
  // column holds values (a text where a number belongs, NULL where a value
  // is needed); the rest of the document is applied.
  std::uint32_t filas_invalidas = 0;
};

// The fields in their fixed order; the interface reads them by key.
void to_json(OrderedJson& j, const ResumenFusion& r);

}  // namespace nuvel::transfer
