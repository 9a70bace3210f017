// Routines and dated events: weekly routines (no `fecha`), one-time and
// repeating dated events. The native side checks their form, stores and lists
// them; what is due is the page's decision.
#include <algorithm>

#include "core/columns.h"
#include "core/sentences.h"
#include "core/text.h"
#include "planning/commands.h"
#include "recurrence.h"
#include "rules.h"

namespace nuvel::planning {
namespace {

// A routine's fields after the shared checks, in the order they are stored.
struct RoutineFields {
  std::string nombre;
  std::string hora;
  std::optional<std::string> fecha;
  std::int64_t aviso_min_antes = 0;
  std::int64_t cada_dias = 0;
  std::int64_t cada_meses = 0;
  bool solo_habiles = false;
};

bool is_two_digits_up_to(std::string_view text, int max) {
  return text.size() == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9' &&
         (text[0] - '0') * 10 + (text[1] - '0') <= max;
}

// HH:MM on 24 hours. A time of blanks only is kept as sent: every reader
// takes it as unreadable and never shows the event as missed.
bool is_event_time(std::string_view hora) {
  if (trim(hora).empty()) return true;
  return hora.size() == 5 && hora[2] == ':' && is_two_digits_up_to(hora.substr(0, 2), 23) &&
         is_two_digits_up_to(hora.substr(3, 2), 59);
}

// A weekday word, or a mask of seven 0/1 with Sunday first.
bool is_weekday_set(std::string_view dias) {
  if (dias == "diario" || dias == "L-V" || dias == "S-D") return true;
  return dias.size() == 7 && dias.find_first_not_of("01") == std::string_view::npos;
}

Result<RoutineFields> normalize(const std::string& nombre, const std::string& hora, const std::string& dias,
                                std::int64_t aviso_min_antes, const std::string& fecha, std::int64_t cada_meses,
                                std::int64_t cada_dias, bool solo_habiles) {
  RoutineFields r;
  r.nombre = std::string(trim(nombre));
  if (r.nombre.empty()) return Error(kEventNeedsNameText);
  // The hour is stored as sent, not trimmed.
  if (hora.empty()) return Error(kEventNeedsTimeText);
  if (!is_event_time(hora)) return Error(kInvalidTimeText);
  r.hora = hora;
  if (!is_weekday_set(dias)) return Error(kInvalidDaysText);
  const std::string_view date = trim(fecha);
  if (!date.empty()) {
    // Attending counts the next date from this one's day of month.
    if (!parse_iso_date(date)) return Error(kInvalidDateText);
    r.fecha = std::string(date);
  }
  // Negative counts mean none; past the safe integers no reader holds them.
  if (aviso_min_antes > kMaxSafeInteger) return Error(kInvalidNoticeText);
  if (cada_dias > kMaxSafeInteger || cada_meses > kMaxSafeInteger) return Error(kInvalidRepeatText);
  r.aviso_min_antes = std::max<std::int64_t>(aviso_min_antes, 0);
  r.cada_dias = std::max<std::int64_t>(cada_dias, 0);
  // A row never holds both repetitions; days win.
  r.cada_meses = cada_dias <= 0 && cada_meses > 0 ? cada_meses : 0;
  r.solo_habiles = cada_dias > 0 && solo_habiles;
  return r;
}

constexpr Column<Rutina> kRutinaColumns[] = {
    {"id", &Rutina::id},
    {"nombre", &Rutina::nombre},
    {"hora", &Rutina::hora},
    {"dias", &Rutina::dias},
    {"aviso_min_antes", &Rutina::aviso_min_antes},
    {"activa", &Rutina::activa},
    {"last_done", &Rutina::last_done},
    {"fecha", &Rutina::fecha},
    {"cada_meses", &Rutina::cada_meses},
    {"cada_dias", &Rutina::cada_dias},
    {"solo_habiles", &Rutina::solo_habiles},
    {"ambito", &Rutina::ambito},
};

}  // namespace

Result<void> add_routine(EstadoApp& state, const std::string& nombre, const std::string& hora, const std::string& dias,
                         std::int64_t aviso_min_antes, const std::string& fecha, std::int64_t cada_meses,
                         std::optional<std::string> ambito, std::int64_t cada_dias, bool solo_habiles) {
  auto r = normalize(nombre, hora, dias, aviso_min_antes, fecha, cada_meses, cada_dias, solo_habiles);
  if (!r) return r.error();
  const auto scope = normalize_ambito(std::move(ambito));
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute(
      "INSERT INTO routines (nombre, hora, dias, aviso_min_antes, fecha, cada_meses, ambito, cada_dias, "
      "solo_habiles) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      r->nombre, r->hora, dias, r->aviso_min_antes, r->fecha, r->cada_meses, scope, r->cada_dias,
      std::int64_t{r->solo_habiles ? 1 : 0});
}

Result<void> update_routine(EstadoApp& state, std::int64_t id, const std::string& nombre, const std::string& hora,
                            const std::string& dias, std::int64_t aviso_min_antes, const std::string& fecha,
                            std::int64_t cada_meses, std::int64_t cada_dias, bool solo_habiles) {
  auto r = normalize(nombre, hora, dias, aviso_min_antes, fecha, cada_meses, cada_dias, solo_habiles);
  if (!r) return r.error();
  auto db = state.database.lock();
  if (!db) return db.error();
  // The ámbito, the on/off flag and the last attendance are not the form's.
  return (*db)->execute(
      "UPDATE routines SET nombre = ?1, hora = ?2, dias = ?3, aviso_min_antes = ?4, fecha = ?5, cada_meses = ?6, "
      "cada_dias = ?7, solo_habiles = ?8 WHERE id = ?9",
      r->nombre, r->hora, dias, r->aviso_min_antes, r->fecha, r->cada_meses, r->cada_dias,
      std::int64_t{r->solo_habiles ? 1 : 0}, id);
}

Result<void> toggle_routine(EstadoApp& state, std::int64_t id, bool activa) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute("UPDATE routines SET activa = ?1 WHERE id = ?2", std::int64_t{activa ? 1 : 0}, id);
}

Result<void> delete_routine(EstadoApp& state, std::int64_t id) {
  auto db = state.database.lock();
  if (!db) return db.error();
  // Journal entries of earlier attendances stay.
  return (*db)->execute("DELETE FROM routines WHERE id = ?1", id);
}

Result<std::vector<Rutina>> list_routines(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  // HH:MM texts sort by time of day; equal hours keep their creation order.
  static const std::string sql = "SELECT " + select_list(kRutinaColumns) + " FROM routines ORDER BY hora ASC, id ASC";
  return read_rows(**db, sql, kRutinaColumns);
}

}  // namespace nuvel::planning
