// Schedules and labels: stored and listed as the page writes them. `dias` is
// not checked on writing (every reader copes); `color` must be a "#rrggbb"
// colour, the form of every palette the page offers.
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

Result<void> check_color(std::string_view color) {
  const bool hex = color.size() == 7 && color[0] == '#' &&
                   std::all_of(color.begin() + 1, color.end(), [](char c) { return hex_digit_value(c) >= 0; });
  if (!hex) return Error(kInvalidColorText);
  return success();
}

// Adding and editing a schedule take the same fields under the same checks;
// `sql` binds the trimmed name, `dias` and `color` as ?1..?3, then `more`.
template <class... A>
Result<void> write_horario(EstadoApp& state, std::string_view sql, const std::string& nombre, const std::string& dias,
                           const std::string& color, const A&... more) {
  const std::string_view name = trim(nombre);
  if (name.empty()) return Error(kScheduleNeedsNameText);
  NUVEL_TRY(check_color(color));
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute(sql, name, dias, color, more...);
}

}  // namespace

Result<void> add_horario(EstadoApp& state, const std::string& nombre, const std::string& dias,
                         const std::string& color) {
  return write_horario(state, "INSERT INTO horarios (nombre, dias, color) VALUES (?1, ?2, ?3)", nombre, dias, color);
}

Result<void> update_horario(EstadoApp& state, std::int64_t id, const std::string& nombre, const std::string& dias,
                            const std::string& color) {
  // Tasks and entries that named the old name keep it: ámbitos match by text.
  return write_horario(state, "UPDATE horarios SET nombre = ?1, dias = ?2, color = ?3 WHERE id = ?4", nombre, dias,
                       color, id);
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
