// list_tasks and add_task on a database of 10,000 tasks, each beside the bare
// SQLite statement it runs on the same rows. After the runs the ratio of
// every command to its bare statement is printed; the aim is at most 1.5.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <iostream>
#include <map>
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
    std::optional<std::string> deferred = i % 10 == 1 ? std::optional<std::string>("2026-01-01 10:00:00") : std::nullopt;
    (void)insert->bind_all("Tarea de prueba número " + std::to_string(i), "media", std::int64_t{20}, ambito,
                           std::int64_t{tenth ? 1 : 0}, done_at, deferred);
    (void)insert->run();
    sqlite3_reset(insert->raw());
  }
  r = db.execute_batch("COMMIT");
  return app;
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
    for (const char* pair : {"ListTasks", "AddTask"}) {
      auto command = times_.find(std::string(pair) + "Command");
      auto bare = times_.find(std::string(pair) + "Bare");
      if (command == times_.end() || bare == times_.end() || bare->second.real <= 0 || bare->second.cpu <= 0)
        continue;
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
