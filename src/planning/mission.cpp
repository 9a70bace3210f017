// The day's mission and finishing tasks. The mission is the open task whose
// `es_vuro` is 1; it carries no date, and finishing never clears the flag, so
// the missions done today are the finished tasks that still carry it. Moving
// the flag touches open tasks only: a finished mission stays one in the
// chronicle, the stars and the day's counts, on this device and on every
// device its row is merged into.
#include "core/columns.h"
#include "planning/commands.h"

namespace nuvel::planning {
namespace {

// The day's mission; `sessions` is counted by a query of its own.
constexpr Column<MisionDia> kMisionColumns[] = {
    {"id", &MisionDia::id},
    {"text", &MisionDia::text},
    {"primer_paso", &MisionDia::primer_paso},
    {"intencion", &MisionDia::intencion},
};

}  // namespace

Result<void> set_done(EstadoApp& state, std::int64_t id, bool done) {
  auto db = state.database.lock();
  if (!db) return db.error();
  // A finished mission reopened while another task is the mission comes
  // back as an ordinary task: the day keeps the mission the user chose last.
  return (*db)->execute(
      "UPDATE tasks SET done = ?1, done_at = CASE WHEN ?1 = 1 THEN datetime('now','localtime') ELSE NULL END, "
      "es_vuro = CASE WHEN ?1 = 0 AND es_vuro = 1 AND done = 1 AND EXISTS (SELECT 1 FROM tasks AS other "
      "WHERE other.es_vuro = 1 AND other.done = 0 AND other.id <> ?2) THEN 0 ELSE es_vuro END "
      "WHERE id = ?2",
      std::int64_t{done ? 1 : 0}, id);
}

Result<void> set_vuro(EstadoApp& state, std::int64_t id) {
  auto db = state.database.lock();
  if (!db) return db.error();
  // One statement moves the flag, so a failure can't leave the day with the
  // old mission cleared and no new one set. An id that names no open task
  // still clears the old mission.
  return (*db)->execute(
      "UPDATE tasks SET es_vuro = CASE WHEN id = ?1 THEN 1 ELSE 0 END WHERE done = 0 AND (es_vuro = 1 OR id = ?1)", id);
}

Result<void> clear_vuro(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute("UPDATE tasks SET es_vuro = 0 WHERE es_vuro = 1 AND done = 0");
}

Result<std::optional<MisionDia>> get_vuro(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  MisionDia m;
  {
    // Merged data may flag several open tasks; the lowest id wins.
    static const std::string sql =
        "SELECT " + select_list(kMisionColumns) + " FROM tasks WHERE es_vuro = 1 AND done = 0 ORDER BY id LIMIT 1";
    auto stmt = conn.prepare(sql);
    if (!stmt) return stmt.error();
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) return std::optional<MisionDia>();
    NUVEL_TRY(read_columns(*stmt, kMisionColumns, m));
  }
  auto count = conn.prepare(
      "SELECT count(*) FROM focus_sessions WHERE task_id = ?1 "
      "AND date(created,'localtime') = date('now','localtime')");
  if (!count) return count.error();
  NUVEL_TRY(count->bind(1, m.id));
  auto row = count->step();
  if (!row) return row.error();
  NUVEL_TRY(count->read(0, m.sessions));
  return std::optional<MisionDia>(std::move(m));
}

}  // namespace nuvel::planning
