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

// What a row holds in the fields whose form is checked. A row from another
// device or an older backup may hold what the forms never write ("7:00",
// "lunes", "2024-02-30"); the edit form sends such a field back untouched,
// and the row keeps it, so that the event can still be renamed. Any other
// value out of form is refused.
struct StoredForm {
  std::string hora;
  std::string dias;
  std::optional<std::string> fecha;
  std::int64_t aviso_min_antes = 0;
  std::int64_t cada_dias = 0;
  std::int64_t cada_meses = 0;
};

constexpr Column<StoredForm> kStoredFormColumns[] = {
    {"hora", &StoredForm::hora},           {"dias", &StoredForm::dias},
    {"fecha", &StoredForm::fecha},         {"aviso_min_antes", &StoredForm::aviso_min_antes},
    {"cada_dias", &StoredForm::cada_dias}, {"cada_meses", &StoredForm::cada_meses},
};

// Nothing when no row has that id.
Result<std::optional<StoredForm>> read_stored_form(Database& db, std::int64_t id) {
  static const std::string sql = "SELECT " + select_list(kStoredFormColumns) + " FROM routines WHERE id = ?1";
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind(1, id));
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return std::optional<StoredForm>();
  StoredForm stored;
  NUVEL_TRY(read_columns(*stmt, kStoredFormColumns, stored));
  return std::optional<StoredForm>(std::move(stored));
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
                                std::int64_t cada_dias, bool solo_habiles, const StoredForm* stored = nullptr) {
  NUVEL_TRY(check_required(nombre, hora));
  const auto kept = [stored](const auto& sent, auto StoredForm::*field) { return stored && stored->*field == sent; };
  RoutineFields r;
  r.nombre = std::string(trim(nombre));
  if (!is_event_time(hora) && !kept(hora, &StoredForm::hora)) return Error(kInvalidTimeText);
  r.hora = hora;
  if (!is_weekday_set(dias) && !kept(dias, &StoredForm::dias)) return Error(kInvalidDaysText);
  const std::string_view date = trim(fecha);
  if (date.empty()) {
    r.fecha = std::nullopt;
  } else if (parse_iso_date(date)) {
    // Attending counts the next date from this one's day of month.
    r.fecha = std::string(date);
  } else if (kept(fecha, &StoredForm::fecha)) {
    r.fecha = fecha;
  } else {
    return Error(kInvalidDateText);
  }
  // Negative counts mean none; past the safe integers no reader holds them.
  if (aviso_min_antes > kMaxSafeInteger && !kept(aviso_min_antes, &StoredForm::aviso_min_antes))
    return Error(kInvalidNoticeText);
  if ((cada_dias > kMaxSafeInteger && !kept(cada_dias, &StoredForm::cada_dias)) ||
      (cada_meses > kMaxSafeInteger && !kept(cada_meses, &StoredForm::cada_meses)))
    return Error(kInvalidRepeatText);
  r.aviso_min_antes = std::max<std::int64_t>(aviso_min_antes, 0);
  r.cada_dias = std::max<std::int64_t>(cada_dias, 0);
  // A row never holds both repetitions; days win.
  r.cada_meses = cada_dias <= 0 && cada_meses > 0 ? cada_meses : 0;
  r.solo_habiles = cada_dias > 0 && solo_habiles;
  return r;
}

Result<void> write_update(Database& db, std::int64_t id, const std::string& dias, const RoutineFields& r) {
  // The ámbito, the on/off flag and the last attendance are not the form's.
  return db.execute(
      "UPDATE routines SET nombre = ?1, hora = ?2, dias = ?3, aviso_min_antes = ?4, fecha = ?5, cada_meses = ?6, "
      "cada_dias = ?7, solo_habiles = ?8 WHERE id = ?9",
      r.nombre, r.hora, dias, r.aviso_min_antes, r.fecha, r.cada_meses, r.cada_dias,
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
      r->nombre, r->hora, dias, r->aviso_min_antes, r->fecha, r->cada_meses, scope, r->cada_dias,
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
  if (r) return write_update(conn, id, dias, *r);
  // A field out of form passes only as the row holds it, so the row is read
  // and written at once.
  auto transaction = Transaction::begin_write(conn);
  if (!transaction) return transaction.error();
  auto stored = read_stored_form(conn, id);
  if (!stored) return stored.error();
  if (!*stored) return r.error();
  r = normalize(nombre, hora, dias, aviso_min_antes, fecha, cada_meses, cada_dias, solo_habiles, &**stored);
  if (!r) return r.error();
  NUVEL_TRY(write_update(conn, id, dias, *r));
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
