// The next-task recommendation: the one open task the task engine suggests
// for the day's energy, the time at hand and the schedules at this moment.
// It writes nothing, and rows it cannot read are passed over, never errors.
#include <string>

#include "core/columns.h"
#include "planning/commands.h"
#include "recommend.h"
#include "task_rows.h"

namespace nuvel::planning {
namespace {

// Open tasks that are neither the day's mission nor deferred today. A
// `deferred_at` that is not a date counts as not deferred, as in the list.
const std::string& candidates_sql() {
  static const std::string sql = "SELECT " + select_list(kTareaColumns) +
                                 " FROM tasks WHERE done = 0 AND es_vuro = 0 AND (deferred_at IS NULL OR "
                                 "coalesce(date(deferred_at,'localtime') < date('now','localtime'), 1))";
  return sql;
}

struct ScheduleRow {
  std::string nombre;
  std::string dias;
};

constexpr Column<ScheduleRow> kScheduleColumns[] = {
    {"nombre", &ScheduleRow::nombre},
    {"dias", &ScheduleRow::dias},
};

// A failing step ends the reading; what was read so far counts.
Result<ScheduleSets> read_schedule_sets(Database& db, const NextTaskQuery& query) {
  static const std::string sql = "SELECT " + select_list(kScheduleColumns) + " FROM horarios";
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.error();
  ScheduleSets sets;
  for (;;) {
    auto row = stmt->step();
    if (!row || !*row) break;
    ScheduleRow schedule;
    if (!read_columns(*stmt, kScheduleColumns, schedule)) continue;
    sets.add(schedule.nombre, schedule.dias, query.today, query.now_min);
  }
  return sets;
}

}  // namespace

Result<std::optional<Tarea>> next_task(EstadoApp& state, std::optional<std::vector<std::int64_t>> exclude,
                                       std::optional<std::string> energy, std::optional<std::int64_t> minutes,
                                       std::optional<std::string> ambito, std::optional<std::int64_t> today,
                                       std::optional<std::int64_t> now_min) {
  NextTaskQuery query;
  if (exclude) query.exclude.insert(exclude->begin(), exclude->end());
  query.energy = std::move(energy);
  query.minutes = minutes.value_or(20);
  query.ambito = ambito.value_or(std::string());
  query.today = today.value_or(0);
  query.now_min = now_min.value_or(0);
  const int energy_limit = energy_level(query.energy);

  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  auto sets = read_schedule_sets(conn, query);
  if (!sets) return sets.error();

  auto stmt = conn.prepare(candidates_sql());
  if (!stmt) return stmt.error();
  // Only the first of the stably sorted candidates is answered, so one pass
  // keeping the first strictly best gives the same task without sorting.
  std::optional<Tarea> best;
  for (;;) {
    auto row = stmt->step();
    if (!row || !*row) break;
    auto candidate = tarea_from_row(*stmt);
    if (!candidate || !passes_next_task_filter(*candidate, query, *sets, energy_limit)) continue;
    if (!best || compare_next_task_candidates(*candidate, *best, *sets, query.ambito)) best = std::move(*candidate);
  }
  if (best) {
    best->pospuesta = false;
    best->done_at.reset();
  }
  return best;
}

}  // namespace nuvel::planning
