// Editing, scoping, deferral and deletion of stored tasks. Every command runs
// one statement and answers null, whether or not a row matched.
#include <string>

#include "core/sentences.h"
#include "core/text.h"
#include "planning/commands.h"
#include "rules.h"

namespace nuvel::planning {
namespace {

template <class... A>
Result<void> run_one(EstadoApp& state, const char* sql, const A&... params) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute(sql, params...);
}

// Trimmed, or none when nothing is left.
std::optional<std::string> trimmed_or_null(const std::string& text) {
  std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

}  // namespace

Result<void> update_task(EstadoApp& state, std::int64_t id, const std::string& text, const std::string& esfuerzo,
                         std::int64_t duracion_est) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty()) return Error(kEmptyTextText);
  // The effort is stored as it arrives, neither classified again nor tested:
  // the form sends the task's own effort back, and a task from another
  // device or an older backup may hold any text there ("Alta", ""), which
  // every reader of the effort copes with.
  return run_one(state, "UPDATE tasks SET text = ?1, esfuerzo = ?2, duracion_est = ?3 WHERE id = ?4", trimmed, esfuerzo,
                 clamp_minutes(duracion_est), id);
}

Result<void> set_esfuerzo(EstadoApp& state, std::int64_t id, const std::string& esfuerzo) {
  if (!is_effort_level(esfuerzo)) return Error(kInvalidEffortText);
  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  auto learned = read_learned_duration(conn, esfuerzo);
  const std::int64_t duracion = learned ? clamp_minutes(*learned) : default_duration(esfuerzo);
  return conn.execute("UPDATE tasks SET esfuerzo = ?1, duracion_est = ?2 WHERE id = ?3", esfuerzo, duracion, id);
}

Result<void> set_priority(EstadoApp& state, std::int64_t id, bool value) {
  return run_one(state, "UPDATE tasks SET prioridad = ?1 WHERE id = ?2", std::int64_t{value ? 1 : 0}, id);
}

Result<void> set_ambito(EstadoApp& state, const std::string& kind, std::int64_t id, std::optional<std::string> ambito) {
  const auto normalized = normalize_ambito(std::move(ambito));
  // The page sends "task", "note" and "event"; every kind but "task" is a
  // journal entry.
  const char* sql =
      kind == "task" ? "UPDATE tasks SET ambito = ?1 WHERE id = ?2" : "UPDATE journal SET ambito = ?1 WHERE id = ?2";
  return run_one(state, sql, normalized, id);
}

Result<void> set_intencion(EstadoApp& state, std::int64_t id, const std::string& intencion) {
  return run_one(state, "UPDATE tasks SET intencion = ?1 WHERE id = ?2", trimmed_or_null(intencion), id);
}

Result<void> set_first_step(EstadoApp& state, std::int64_t id, const std::string& step) {
  return run_one(state, "UPDATE tasks SET primer_paso = ?1 WHERE id = ?2", trimmed_or_null(step), id);
}

Result<void> delete_task(EstadoApp& state, std::int64_t id) {
  // Its focus sessions and work stretches stay: they are the chronicle.
  return run_one(state, "DELETE FROM tasks WHERE id = ?1", id);
}

Result<void> defer_task(EstadoApp& state, std::int64_t id) {
  return run_one(state, "UPDATE tasks SET deferred_at = datetime('now') WHERE id = ?1", id);
}

Result<void> undefer_task(EstadoApp& state, std::int64_t id) {
  return run_one(state, "UPDATE tasks SET deferred_at = NULL WHERE id = ?1", id);
}

Result<void> defer_all_tasks(EstadoApp& state) {
  // A task deferred earlier today keeps its time; one deferred on a later
  // local date (a clock that ran ahead) is left alone. A `deferred_at` that
  // is not a date reads as not deferred in the list, so it is deferred here.
  return run_one(state,
                 "UPDATE tasks SET deferred_at = datetime('now') WHERE done = 0 AND es_vuro = 0 "
                 "AND (deferred_at IS NULL OR "
                 "coalesce(date(deferred_at,'localtime') < date('now','localtime'), 1))");
}

}  // namespace nuvel::planning
