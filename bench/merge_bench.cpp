// Merging a 50,000-row document into an empty database and into an equal
// one, against a bare SQLite bulk insert of the same rows in one transaction.
// The ratios are reported as counters of the one run; the aim is within 3x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "backup_rows.h"
#include "core/database.h"
#include "core/schema.h"
#include "merge_rows.h"
#include "row_insert.h"
#include "testkit/basics.h"

using namespace nuvel;
using Clock = std::chrono::steady_clock;

namespace {

// The first merge is checked against this count, so the document must hold exactly this many
// tasks.
constexpr int kRows = 50000;

// Builds the same document at each call. The row number alone varies the cells: row 15 is done,
// has a primer_paso and gets prioridad 3, while row 16 is open, has a null there and gets
// prioridad 0.
Json make_document() {
  Json tasks = Json::array();
  for (int i = 0; i < kRows; ++i) {
    char uuid[40];
    // The row number in the first group keeps the uuids distinct: row 10 gives
    // 0000000a-0000-4000-8000-000000000046. The 36 characters and the terminator fit the buffer.
    std::snprintf(uuid, sizeof uuid, "%08x-0000-4000-8000-%012x", i, i * 7);
    tasks.push_back({{"id", i + 1},
                     {"text", "tarea número " + std::to_string(i)},
                     {"done", i % 3 == 0},
                     {"es_vuro", 0},
                     {"created", "2024-01-01 00:00:00"},
                     {"deferred_at", nullptr},
                     {"primer_paso", i % 5 == 0 ? Json("abrir el documento") : Json(nullptr)},
                     {"intencion", nullptr},
                     {"prioridad", i % 4},
                     {"done_at", nullptr},
                     {"esfuerzo", "media"},
                     {"duracion_est", 20},
                     {"uuid", uuid},
                     {"actual_min", nullptr},
                     {"ambito", nullptr},
                     {"updated_at", "2024-01-02 03:04:05"}});
  }
  return {{"version", 3}, {"tasks", tasks}};
}

// The caller must pass a new n each time within one folder, or the file of an earlier run, rows
// included, is opened again.
std::unique_ptr<Database> open_fresh(const testkit::TempDir& dir, int n) {
  auto db = Database::open(dir.path() / ("bench-" + std::to_string(n) + ".db"));
  if (!db || !init_schema(**db)) throw std::runtime_error("cannot set up a database");
  return std::move(*db);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One prepared statement, values bound from the same rows, one transaction.
void bare_insert(Database& db, std::span<const transfer::Row> rows) {
  // The first row alone decides the columns, so there must be at least one row, and all rows must
  // hold the same keys in the same order: later cells are bound by position. Three columns give
  // the holes ?1,?2,?3.
  std::string columns, holes;
  int n = 0;
  for (const transfer::RowCell cell : rows[0]) {
    columns += (n ? "," : "") + transfer::quote_identifier(cell.key);
    holes += (n ? ",?" : "?") + std::to_string(n + 1);
    ++n;
  }
  auto tx = Transaction::begin(db);
  auto stmt = db.prepare("INSERT INTO tasks (" + columns + ") VALUES (" + holes + ")");
  if (!tx || !stmt) throw std::runtime_error("cannot prepare");
  for (const transfer::Row& row : rows) {
    int index = 0;
    for (const transfer::RowCell cell : row) (void)transfer::bind_row_value(*stmt, ++index, cell.value);
    if (!stmt->run()) throw std::runtime_error("insert failed");
    // SQLite refuses new bindings on a stepped statement until it is reset. The old values survive
    // the reset, and the next row overwrites them.
    sqlite3_reset(stmt->raw());
  }
  if (!tx->commit()) throw std::runtime_error("commit failed");
}

}  // namespace

static void MergeAgainstBareInsert(benchmark::State& state) {
  // Written out and parsed once, before the loop, so no measured time includes the parsing.
  auto read = transfer::parse_backup_rows(make_document().dump());
  if (!read) throw std::runtime_error("cannot read the document");
  const transfer::BackupRows& document = *read;
  testkit::TempDir dir;
  double bare = 0, into_empty = 0, into_equal = 0;
  int run = 0;
  for (auto _ : state) {
    // Each iteration takes two new numbers (0 and 1, then 2 and 3), and both databases are set up
    // before the clock starts.
    auto bare_db = open_fresh(dir, run++);
    auto merge_db = open_fresh(dir, run++);

    auto start = Clock::now();
    bare_insert(*bare_db, document.rows("tasks"));
    bare += seconds_since(start);

    start = Clock::now();
    auto first = transfer::merge_import_document(*merge_db, document, true);
    const double empty_time = seconds_since(start);
    into_empty += empty_time;
    if (!first || first->tareas != kRows) state.SkipWithError("merge into the empty database failed");

    start = Clock::now();
    // Needs the merge above to have filled this database: the same rows come again, and a total of
    // 0 shows that nothing changed.
    auto second = transfer::merge_import_document(*merge_db, document, true);
    into_equal += seconds_since(start);
    if (!second || second->total != 0) state.SkipWithError("merge into the equal database changed something");

    // Only the merge into the empty database counts as the benchmark's own time; the other two
    // appear just as counters.
    state.SetIterationTime(empty_time);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = 1000 * bare / n;
  state.counters["empty_ms"] = 1000 * into_empty / n;
  state.counters["equal_ms"] = 1000 * into_equal / n;
  // Both sums cover the same iterations, so their number cancels out: 0.6 s over 0.3 s is 2,
  // whatever n is.
  state.counters["empty_ratio"] = into_empty / bare;
  state.counters["equal_ratio"] = into_equal / bare;
}
BENCHMARK(MergeAgainstBareInsert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
