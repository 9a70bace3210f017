#pragma once
// The one-row text query of the planning commands.
#include <string>
#include <string_view>

#include "core/database.h"

namespace nuvel::planning {

inline constexpr const char* kNoRowsText = "Query returned no rows";

// Column 0 of the first row as text; "Query returned no rows" when there is none.
template <class... A>
Result<std::string> query_text(Database& db, std::string_view sql, const A&... params) {
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind_all(params...));
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return Error(kNoRowsText);
  return stmt->text(0);
}

}  // namespace nuvel::planning
