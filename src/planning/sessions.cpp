// Focus sessions, work stretches and the learned durations they feed. Rows
// keep the minutes exactly as sent; learning uses them clamped to 1..240.
#include "core/database.h"
#include "core/sentences.h"
#include "planning/commands.h"
#include "rules.h"

namespace nuvel::planning {
namespace {

// A recorded row keeps its minutes as sent, so they must be a real length
// that any reader holds exactly; the task id need not name a task.
Result<void> check_recorded(std::int64_t task_id, std::int64_t minutes) {
  if (task_id < -kMaxSafeInteger || task_id > kMaxSafeInteger) return Error(kInvalidTaskIdText);
  if (minutes < 0 || minutes > kMaxSafeInteger) return Error(kInvalidMinutesText);
  return success();
}

}  // namespace

Result<void> record_session(EstadoApp& state, std::int64_t task_id, std::int64_t minutes) {
  NUVEL_TRY(check_recorded(task_id, minutes));
  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  NUVEL_TRY(conn.execute("INSERT INTO focus_sessions (task_id, minutes) VALUES (?1, ?2)", task_id, minutes));
  // A session of a task that no longer exists is kept but teaches nothing.
  auto esfuerzo = query_text(conn, "SELECT esfuerzo FROM tasks WHERE id = ?1", task_id);
  if (!esfuerzo) return success();
  return learn_duration(conn, *esfuerzo, clamp_minutes(minutes));
}

Result<void> record_tramo_trabajo(EstadoApp& state, std::int64_t task_id, std::int64_t minutes) {
  NUVEL_TRY(check_recorded(task_id, minutes));
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute("INSERT INTO tramos_trabajo (task_id, minutes) VALUES (?1, ?2)", task_id, minutes);
}

Result<void> record_actual_time(EstadoApp& state, std::int64_t id, std::int64_t minutes) {
  const std::int64_t m = clamp_minutes(minutes);
  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  auto esfuerzo = query_text(conn, "SELECT esfuerzo FROM tasks WHERE id = ?1", id);
  if (!esfuerzo) return esfuerzo.error();
  NUVEL_TRY(conn.execute("UPDATE tasks SET actual_min = ?1 WHERE id = ?2", m, id));
  return learn_duration(conn, *esfuerzo, m);
}

}  // namespace nuvel::planning
