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
  std::string dias;
  std::optional<std::string> fecha;
  std::int64_t aviso_min_antes = 0;
  std::int64_t cada_dias = 0;
  std::int64_t cada_meses = 0;
  bool solo_habiles = false;
};

// The fields whose form is checked, as a row holds them. A row from another
// device or an older backup may hold what the forms never write ("7:00",
// "lunes", "2024-02-30"); the edit form sends such a field back untouched,
// and the row keeps it, so that the event can still be renamed. Any other
// value out of form is refused.
constexpr Column<RoutineFields> kCheckedColumns[] = {
    {"hora", &RoutineFields::hora},           {"dias", &RoutineFields::dias},
    {"fecha", &RoutineFields::fecha},         {"aviso_min_antes", &RoutineFields::aviso_min_antes},
    {"cada_dias", &RoutineFields::cada_dias}, {"cada_meses", &RoutineFields::cada_meses},
};

// Nothing when no row has that id.
Result<std::optional<RoutineFields>> read_checked_fields(Database& db, std::int64_t id) {
  static const std::string sql = "SELECT " + select_list(kCheckedColumns) + " FROM routines WHERE id = ?1";
  return read_first_row(db, sql, kCheckedColumns, id);
}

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

// The name and the hour are required, whatever the row holds.
Result<void> check_required(std::string_view nombre, const std::string& hora) {
  if (trim(nombre).empty()) return Error(kEventNeedsNameText);
  // The hour is stored as sent, not trimmed.
  if (hora.empty()) return Error(kEventNeedsTimeText);
  return success();
}

// `stored`: the row an edit changes, whose own values pass out of form.
Result<RoutineFields> normalize(const std::string& nombre, const std::string& hora, const std::string& dias,
                                std::int64_t aviso_min_antes, const std::string& fecha, std::int64_t cada_meses,
                                std::int64_t cada_dias, bool solo_habiles, const RoutineFields* stored = nullptr) {
  NUVEL_TRY(check_required(nombre, hora));
  const auto kept = [stored](const auto& sent, auto RoutineFields::*field) { return stored && stored->*field == sent; };
  RoutineFields r;
  r.nombre = std::string(trim(nombre));
  if (!is_event_time(hora) && !kept(hora, &RoutineFields::hora)) return Error(kInvalidTimeText);
  r.hora = hora;
  if (!is_weekday_set(dias) && !kept(dias, &RoutineFields::dias)) return Error(kInvalidDaysText);
  r.dias = dias;
  const std::string_view date = trim(fecha);
  if (date.empty()) {
    r.fecha = std::nullopt;
  } else if (parse_iso_date(date)) {
    // Attending counts the next date from this one's day of month.
    r.fecha = std::string(date);
  } else if (kept(fecha, &RoutineFields::fecha)) {
    r.fecha = fecha;
  } else {
    return Error(kInvalidDateText);
  }
  // Negative counts mean none; past the safe integers no reader holds them.
  if (aviso_min_antes > kMaxSafeInteger && !kept(aviso_min_antes, &RoutineFields::aviso_min_antes))
    return Error(kInvalidNoticeText);
  if ((cada_dias > kMaxSafeInteger && !kept(cada_dias, &RoutineFields::cada_dias)) ||
      (cada_meses > kMaxSafeInteger && !kept(cada_meses, &RoutineFields::cada_meses)))
    return Error(kInvalidRepeatText);
  r.aviso_min_antes = std::max<std::int64_t>(aviso_min_antes, 0);
  r.cada_dias = std::max<std::int64_t>(cada_dias, 0);
  // A row never holds both repetitions; days win.
  r.cada_meses = cada_dias <= 0 && cada_meses > 0 ? cada_meses : 0;
  r.solo_habiles = cada_dias > 0 && solo_habiles;
  return r;
}

Result<void> write_update(Database& db, std::int64_t id, const RoutineFields& r) {
  // The ámbito, the on/off flag and the last attendance are not the form's.
  return db.execute(
      "UPDATE routines SET nombre = ?1, hora = ?2, dias = ?3, aviso_min_antes = ?4, fecha = ?5, cada_meses = ?6, "
      "cada_dias = ?7, solo_habiles = ?8 WHERE id = ?9",
      r.nombre, r.hora, r.dias, r.aviso_min_antes, r.fecha, r.cada_meses, r.cada_dias,
      std::int64_t{r.solo_habiles ? 1 : 0}, id);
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
      r->nombre, r->hora, r->dias, r->aviso_min_antes, r->fecha, r->cada_meses, scope, r->cada_dias,
      std::int64_t{r->solo_habiles ? 1 : 0});
}

Result<void> update_routine(EstadoApp& state, std::int64_t id, const std::string& nombre, const std::string& hora,
                            const std::string& dias, std::int64_t aviso_min_antes, const std::string& fecha,
                            std::int64_t cada_meses, std::int64_t cada_dias, bool solo_habiles) {
  auto r = normalize(nombre, hora, dias, aviso_min_antes, fecha, cada_meses, cada_dias, solo_habiles);
  // Answered without the database, as every check that needs none.
  if (!r) NUVEL_TRY(check_required(nombre, hora));
  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  if (r) return write_update(conn, id, *r);
  // A field out of form passes only as the row holds it, so the row is read
  // and written at once.
  auto transaction = Transaction::begin_write(conn);
  if (!transaction) return transaction.error();
  auto stored = read_checked_fields(conn, id);
  if (!stored) return stored.error();
  if (!*stored) return r.error();
  r = normalize(nombre, hora, dias, aviso_min_antes, fecha, cada_meses, cada_dias, solo_habiles, &**stored);
  if (!r) return r.error();
  NUVEL_TRY(write_update(conn, id, *r));
  return transaction->commit();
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
