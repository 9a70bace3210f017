// list_tasks, add_task, next_task and list_activity on a database of 10,000
// tasks (and, for the last two, a few schedules and a year of chronicle rows),
// each beside the bare SQLite statements it runs on the same rows. After the
// runs the ratio of every command to its bare statements is printed; the aim
// is at most 1.5.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "core/schema.h"
#include "testkit/testkit.h"

using namespace nuvel;

namespace {

constexpr int kTasks = 10000;

const char* const kListSql =
    "SELECT id, text, done, es_vuro, "
    "coalesce(deferred_at IS NOT NULL AND date(deferred_at,'localtime') = date('now','localtime'), 0) "
    "AS pospuesta, created, done_at, prioridad, esfuerzo, duracion_est, ambito "
    "FROM tasks ORDER BY done ASC, id DESC";

// A backend whose task table holds 10,000 rows, a tenth of them finished,
// deferred or scoped, as a long-used database would.
std::unique_ptr<testkit::Backend> filled_backend() {
  auto app = std::make_unique<testkit::Backend>();
  Database& db = app->db();
  auto r = db.execute_batch("BEGIN");
  auto insert = db.prepare(std::string("INSERT INTO tasks (text, esfuerzo, duracion_est, ambito, done, done_at, "
                                       "deferred_at, uuid) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, (") +
                           kUuidSql + "))");
  for (int i = 0; i < kTasks; ++i) {
    const bool tenth = i % 10 == 0;
    std::optional<std::string> ambito = tenth ? std::optional<std::string>("Trabajo") : std::nullopt;
    std::optional<std::string> done_at = tenth ? std::optional<std::string>("2026-01-01 10:00:00") : std::nullopt;
    std::optional<std::string> deferred =
        i % 10 == 1 ? std::optional<std::string>("2026-01-01 10:00:00") : std::nullopt;
    (void)insert->bind_all("Tarea de prueba número " + std::to_string(i), "media", std::int64_t{20}, ambito,
                           std::int64_t{tenth ? 1 : 0}, done_at, deferred);
    (void)insert->run();
    sqlite3_reset(insert->raw());
  }
  r = db.execute_batch("COMMIT");
  return app;
}

// The task database above, with six schedules and a year of the chronicle:
// three journal entries, four focus sessions and six work stretches a day.
std::unique_ptr<testkit::Backend> chronicle_backend() {
  auto app = filled_backend();
  Database& db = app->db();
  auto r = db.execute_batch(R"(
    BEGIN;
    INSERT INTO horarios (nombre, dias) VALUES
      ('Trabajo', '{"1":["09:00","17:00"],"2":["09:00","17:00"],"3":["09:00","17:00"],"4":["09:00","17:00"],"5":["09:00","17:00"]}'),
      ('Gimnasio', '{"1":["07:00","08:00"],"4":["07:00","08:00"]}'), ('Noche', '{"2":["22:00","02:00"]}'),
      ('Casa', '{}'), ('Tarde', '{"1":["18:00","20:00"]}'), ('Estudio', '{"6":["10:00","12:00"]}');
    WITH RECURSIVE day(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM day WHERE n < 364),
         slot(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM slot WHERE k < 5)
    INSERT INTO journal (kind, text, ambito, created)
      SELECT CASE k WHEN 0 THEN 'note' WHEN 1 THEN 'animo' ELSE 'event' END, 'Entrada del diario ' || n,
             CASE WHEN k = 0 THEN 'Casa' END, datetime('2026-01-01', '+' || n || ' days', '+' || (8 + k) || ' hours')
      FROM day, slot WHERE k < 3;
    WITH RECURSIVE day(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM day WHERE n < 364),
         slot(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM slot WHERE k < 5)
    INSERT INTO focus_sessions (task_id, minutes, created)
      SELECT 1 + (n * 7 + k) % 10000, 15, datetime('2026-01-01', '+' || n || ' days', '+' || (9 + k) || ' hours')
      FROM day, slot WHERE k < 4;
    WITH RECURSIVE day(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM day WHERE n < 364),
         slot(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM slot WHERE k < 5)
    INSERT INTO tramos_trabajo (task_id, minutes, created)
      SELECT 1 + (n * 13 + k) % 10000, 5 + k, datetime('2026-01-01', '+' || n || ' days', '+' || (10 + k) || ' hours')
      FROM day, slot;
    COMMIT;
  )");
  if (!r) throw std::runtime_error(r.error().text());
  return app;
}

// Steps a statement to its end reading every column as its type, as a
// command that reads each row would.
std::int64_t read_all(sqlite3_stmt* stmt) {
  std::int64_t sum = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
        sum += sqlite3_column_int64(stmt, c);
      else
        sum += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
    }
  }
  return sum;
}

std::int64_t run_bare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  const std::int64_t sum = read_all(stmt);
  sqlite3_finalize(stmt);
  return sum;
}

// Monday 10:00 in the work schedule, with the day's energy and time unset:
// every open task is a candidate.
const Json kNextTaskArgs = {
    {"exclude", {3, 5, 7}}, {"ambito", "Trabajo"}, {"minutes", 9999}, {"today", 1}, {"nowMin", 600}};

void NextTaskCommand(benchmark::State& s) {
  auto app = chronicle_backend();
  for (auto _ : s) {
    Answer a = app->call("next_task", kNextTaskArgs);
    if (!a.ok) s.SkipWithError(a.json.c_str());
    benchmark::DoNotOptimize(a.json.data());
  }
}

// The two queries of the recommendation, every column of every row read.
void NextTaskBare(benchmark::State& s) {
  auto app = chronicle_backend();
  sqlite3* db = app->db().handle();
  for (auto _ : s) {
    std::int64_t sum = run_bare(db, "SELECT nombre, dias FROM horarios");
    sum += run_bare(db,
                    "SELECT id, text, done, es_vuro, created, prioridad, esfuerzo, duracion_est, ambito FROM tasks "
                    "WHERE done = 0 AND es_vuro = 0 AND (deferred_at IS NULL OR "
                    "date(deferred_at,'localtime') < date('now','localtime'))");
    benchmark::DoNotOptimize(sum);
  }
}

void ListActivityCommand(benchmark::State& s) {
  auto app = chronicle_backend();
  for (auto _ : s) {
    Answer a = app->call("list_activity");
    if (!a.ok) s.SkipWithError(a.json.c_str());
    benchmark::DoNotOptimize(a.json.data());
  }
}

// The chronicle's one union query, every column of every row read.
void ListActivityBare(benchmark::State& s) {
  auto app = chronicle_backend();
  sqlite3* db = app->db().handle();
  for (auto _ : s) {
    benchmark::DoNotOptimize(run_bare(
        db,
        "SELECT 'task', id, text, coalesce(done_at, datetime(created,'localtime')) AS ts, es_vuro, esfuerzo, "
        "ambito, NULL FROM tasks WHERE done = 1 "
        "UNION ALL SELECT kind, id, text, created, 0, '', ambito, NULL FROM journal "
        "UNION ALL SELECT 'session', s.id, t.text, datetime(s.created,'localtime'), 0, '', t.ambito, s.minutes "
        "FROM focus_sessions s JOIN tasks t ON t.id = s.task_id "
        "UNION ALL SELECT 'trabajo', w.id, t.text, datetime(w.created,'localtime'), 0, '', t.ambito, w.minutes "
        "FROM tramos_trabajo w JOIN tasks t ON t.id = w.task_id "
        "ORDER BY ts DESC"));
  }
}

void ListTasksCommand(benchmark::State& s) {
  auto app = filled_backend();
  for (auto _ : s) {
    Answer a = app->call("list_tasks");
    if (!a.ok) s.SkipWithError(a.json.c_str());
    benchmark::DoNotOptimize(a.json.data());
  }
}

// The same query with the C interface: prepared, every column read, finalised.
void ListTasksBare(benchmark::State& s) {
  auto app = filled_backend();
  sqlite3* db = app->db().handle();
  for (auto _ : s) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kListSql, -1, &stmt, nullptr);
    std::int64_t sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c : {0, 2, 3, 4, 7, 9}) sum += sqlite3_column_int64(stmt, c);
      for (int c : {1, 5, 6, 8, 10}) sum += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
  }
}

void AddTaskCommand(benchmark::State& s) {
  auto app = filled_backend();
  const Json args = {{"text", "Preparar la presentación del proyecto"}, {"ambito", "Trabajo"}};
  for (auto _ : s) {
    Answer a = app->call("add_task", args);
    if (!a.ok) s.SkipWithError(a.json.c_str());
    benchmark::DoNotOptimize(a.json.data());
  }
}

// The insert the command runs, with the same values, prepared and finalised.
void AddTaskBare(benchmark::State& s) {
  auto app = filled_backend();
  sqlite3* db = app->db().handle();
  const std::string sql =
      std::string("INSERT INTO tasks (text, esfuerzo, duracion_est, ambito, uuid) VALUES (?1, ?2, ?3, ?4, (") +
      kUuidSql + "))";
  const std::string text = "Preparar la presentación del proyecto";
  for (auto _ : s) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, text.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, "alta", -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 3, 60);
    sqlite3_bind_text(stmt, 4, "Trabajo", -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) != SQLITE_DONE) s.SkipWithError(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
  }
}

// Prints each command's time over its bare statement's after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.iterations > 0) times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
  // Real time is the measure; the CPU ratio is shown beside it because the
  // inserts wait on the disk, which other work on the machine slows.
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* pair : {"ListTasks", "AddTask", "NextTask", "ListActivity"}) {
      auto command = times_.find(std::string(pair) + "Command");
      auto bare = times_.find(std::string(pair) + "Bare");
      if (command == times_.end() || bare == times_.end() || bare->second.real <= 0 || bare->second.cpu <= 0) continue;
      const double ratio = command->second.real / bare->second.real;
      std::cout << pair << ": command / bare statement = " << ratio << (ratio <= 1.5 ? " (within 1.5)" : " (ABOVE 1.5)")
                << ", CPU time " << command->second.cpu / bare->second.cpu << "\n";
    }
  }

 private:
  struct Times {
    double real, cpu;
  };
  std::map<std::string, Times> times_;
};

}  // namespace

BENCHMARK(ListTasksCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(ListTasksBare)->Unit(benchmark::kMillisecond);
BENCHMARK(AddTaskCommand)->Unit(benchmark::kMicrosecond);
BENCHMARK(AddTaskBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextTaskCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(NextTaskBare)->Unit(benchmark::kMillisecond);
BENCHMARK(ListActivityCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(ListActivityBare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
