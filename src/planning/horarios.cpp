// Schedules and labels: stored and listed as the page writes them. `dias` is
// not checked on writing (every reader copes); `color` must be a "#rrggbb"
// colour, the form of every palette the page offers, unless an edit sends
// back the colour the row holds.
#include <algorithm>

#include "core/columns.h"
#include "core/sentences.h"
#include "core/text.h"
#include "planning/commands.h"

namespace nuvel::planning {
namespace {

constexpr Column<Horario> kHorarioColumns[] = {
    {"id", &Horario::id},
    {"nombre", &Horario::nombre},
    {"dias", &Horario::dias},
    {"color", &Horario::color},
};

bool is_hex_color(std::string_view color) {
  return color.size() == 7 && color[0] == '#' &&
         std::all_of(color.begin() + 1, color.end(), [](char c) { return hex_digit_value(c) >= 0; });
}

// Both forms take the name trimmed and refuse a blank one.
Result<std::string_view> schedule_name(const std::string& nombre) {
  const std::string_view name = trim(nombre);
  if (name.empty()) return Error(kScheduleNeedsNameText);
  return name;
}

}  // namespace

Result<void> add_horario(EstadoApp& state, const std::string& nombre, const std::string& dias,
                         const std::string& color) {
  auto name = schedule_name(nombre);
  if (!name) return name.error();
  if (!is_hex_color(color)) return Error(kInvalidColorText);
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute("INSERT INTO horarios (nombre, dias, color) VALUES (?1, ?2, ?3)", *name, dias, color);
}

Result<void> update_horario(EstadoApp& state, std::int64_t id, const std::string& nombre, const std::string& dias,
                            const std::string& color) {
  auto name = schedule_name(nombre);
  if (!name) return name.error();
  const bool in_form = is_hex_color(color);
  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  // Tasks and entries that named the old name keep it: ámbitos match by text.
  if (in_form)
    return conn.execute("UPDATE horarios SET nombre = ?1, dias = ?2, color = ?3 WHERE id = ?4", *name, dias, color, id);
  // A schedule from another device or an older backup may hold any colour
  // ("#38f"), which every reader takes as no colour; the editor sends it back
  // untouched, and the row keeps it. Any other colour out of form is refused.
  NUVEL_TRY(
      conn.execute("UPDATE horarios SET nombre = ?1, dias = ?2 WHERE id = ?4 AND color = ?3", *name, dias, color, id));
  if (conn.changes() == 0) return Error(kInvalidColorText);
  return success();
}

Result<void> delete_horario(EstadoApp& state, std::int64_t id) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute("DELETE FROM horarios WHERE id = ?1", id);
}

Result<std::vector<Horario>> list_horarios(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  static const std::string sql = "SELECT " + select_list(kHorarioColumns) + " FROM horarios ORDER BY id ASC";
  return read_rows(**db, sql, kHorarioColumns);
}

}  // namespace nuvel::planning
