// The activity chronicle: finished tasks, journal entries, focus sessions and
// work stretches in one list, newest first, assembled from their own tables
// on every call; and the deletions that history protection governs.
#include <atomic>
#include <string>

#include "core/columns.h"
#include "core/settings.h"
#include "core/text.h"
#include "list_answer.h"
#include "planning/commands.h"

namespace nuvel::planning {
namespace {

// The chronicle's columns as its first arm, the finished tasks, selects them;
// every other arm of the union gives its values in this order.
constexpr Column<ItemActividad> kActivityColumns[] = {
    {"'task'", &ItemActividad::kind},
    {"id", &ItemActividad::id},
    {"text", &ItemActividad::text},
    {"coalesce(done_at, datetime(created,'localtime'), created) AS ts", &ItemActividad::ts},
    {"es_vuro", &ItemActividad::es_vuro},
    {"esfuerzo", &ItemActividad::esfuerzo},
    {"ambito", &ItemActividad::ambito},
    {"NULL", &ItemActividad::minutes},
};

// Tasks and sessions keep UTC times, the journal local ones; a session whose
// task is gone drops out with the join. A UTC time that is not a date (merged
// from elsewhere) is listed as stored, as the task list shows it, rather than
// making the whole chronicle unreadable.
const std::string& activity_sql() {
  static const std::string sql =
      "SELECT " + select_list(kActivityColumns) +
      " FROM tasks WHERE done = 1 "
      "UNION ALL SELECT kind, id, text, created, 0, '', ambito, NULL FROM journal "
      "UNION ALL SELECT 'session', s.id, t.text, coalesce(datetime(s.created,'localtime'), s.created), 0, '', "
      "t.ambito, s.minutes "
      "FROM focus_sessions s JOIN tasks t ON t.id = s.task_id "
      "UNION ALL SELECT 'trabajo', w.id, t.text, coalesce(datetime(w.created,'localtime'), w.created), 0, '', "
      "t.ambito, w.minutes "
      "FROM tramos_trabajo w JOIN tasks t ON t.id = w.task_id "
      "ORDER BY ts DESC";
  return sql;
}

std::atomic<std::size_t> last_list_size{16 * 1024};

// The months of protection that `history_protection` names; "off" and
// "always" are handled before. Anything unreadable protects 3 months, and
// less than one month is one.
std::int64_t protected_months(const std::string& value) {
  const std::int64_t months = parse_i64_strict(value).value_or(3);
  return months < 1 ? 1 : months;
}

}  // namespace

Result<JsonText> list_activity(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  auto stmt = (*db)->prepare(activity_sql());
  if (!stmt) return stmt.error();
  return answer_rows(*stmt, kActivityColumns, last_list_size);
}

Result<void> delete_activity(EstadoApp& state, const std::string& kind, std::int64_t id) {
  auto db = state.database.lock();
  if (!db) return db.error();
  // Deleting a "task" entry deletes the task itself; its sessions and
  // stretches stay stored and leave the chronicle with it.
  const char* sql = kind == "task"      ? "DELETE FROM tasks WHERE id = ?1"
                    : kind == "session" ? "DELETE FROM focus_sessions WHERE id = ?1"
                    : kind == "trabajo" ? "DELETE FROM tramos_trabajo WHERE id = ?1"
                                        : "DELETE FROM journal WHERE id = ?1";
  return (*db)->execute(sql, id);
}

Result<std::int64_t> delete_old_done(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  const std::string value = read_setting(conn, "history_protection").value_or("3");
  if (value == "always") return std::int64_t{0};
  if (value == "off") {
    NUVEL_TRY(conn.execute("DELETE FROM tasks WHERE done = 1"));
    return std::int64_t{conn.changes()};
  }
  // A task finished before completion times were kept has none and is
  // always old enough.
  const std::string modifier = "-" + std::to_string(protected_months(value)) + " months";
  NUVEL_TRY(conn.execute(
      "DELETE FROM tasks WHERE done = 1 AND (done_at IS NULL OR done_at < datetime('now','localtime', ?1))", modifier));
  return std::int64_t{conn.changes()};
}

}  // namespace nuvel::planning
