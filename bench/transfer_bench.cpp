// Export of a 50,000-row database against the bare reading of the same rows
// (the ratio is what to watch: the export should stay within twice the
// reading), and one Argon2id key derivation on its own.
#include <benchmark/benchmark.h>

#include <chrono>

#include "envelope.h"
#include "testkit/testkit.h"
#include "transfer/document.h"

using namespace nuvel;

namespace {

// Adds 40,000 tasks, 4,000 notes and 3,000 rows in each of two session tables, 50,000 in all. One
// transaction holds them, so SQLite commits once and not per row.
void fill(Database& db) {
  auto tx = Transaction::begin(db);
  if (!tx) throw std::runtime_error(tx.error().text());
  // The remainders mix values and NULLs across the rows: i = 15 gives "alta", "Trabajo" and done
  // with a date, while i = 2 gives "media", no ambito and not done, with a NULL date.
  for (int i = 0; i < 40000; ++i)
    (void)db.execute("INSERT INTO tasks (text, esfuerzo, ambito, done, done_at) VALUES (?1, ?2, ?3, ?4, ?5)",
                     "Tarea número " + std::to_string(i) + ": revisar el informe ✓", i % 3 ? "media" : "alta",
                     i % 5 ? std::nullopt : std::optional<std::string>("Trabajo"), i % 2,
                     i % 2 ? std::optional<std::string>("2026-12-01 10:00:00") : std::nullopt);
  // Quotes, a line break and accented letters give the export text that JSON must partly escape.
  for (int i = 0; i < 4000; ++i)
    (void)db.execute("INSERT INTO journal (kind, text) VALUES ('nota', ?1)",
                     "Una nota con \"comillas\" y una línea\nmás, la " + std::to_string(i));
  for (int i = 0; i < 3000; ++i) {
    (void)db.execute("INSERT INTO focus_sessions (task_id, minutes) VALUES (?1, 25)", i + 1);
    (void)db.execute("INSERT INTO tramos_trabajo (task_id, minutes) VALUES (?1, 12)", i + 1);
  }
  if (auto c = tx->commit(); !c) throw std::runtime_error(c.error().text());
}

// Steps every row of the exported tables and reads every cell once.
std::size_t read_all_rows(Database& db) {
  std::size_t seen = 0;
  for (const char* table : transfer::DocumentoRespaldo::kTables) {
    auto stmt = db.prepare(std::string("SELECT * FROM ") + table);
    if (!stmt) throw std::runtime_error(stmt.error().text());
    while (*stmt->step()) {
      sqlite3_stmt* raw = stmt->raw();
      for (int c = 0; c < stmt->column_count(); ++c) {
        switch (sqlite3_column_type(raw, c)) {
          // Only the lowest bit is added, so 7 counts 1 and 8 counts 0, and large integers cannot
          // swell the sum.
          case SQLITE_INTEGER: seen += static_cast<std::size_t>(sqlite3_column_int64(raw, c)) & 1; break;
          case SQLITE_FLOAT: seen += sqlite3_column_double(raw, c) > 0; break;
          // Adds the length in bytes without copying the text into a string. NULLs and blobs fall
          // to the default and add nothing.
          case SQLITE_TEXT: seen += static_cast<std::size_t>(sqlite3_column_bytes(raw, c)); break;
          default: break;
        }
      }
    }
  }
  return seen;
}

// A steady clock keeps changes to the system time out of the result.
double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

static void ExportAgainstBareSelect(benchmark::State& s) {
  testkit::Backend app;
  Database& db = app.db();
  fill(db);
  double select_s = 0, export_s = 0;
  std::size_t bytes = 0;
  // Both sides run in each iteration, so slow drift of the machine touches both. The library's own
  // time is their sum; the counters below tell them apart.
  for (auto _ : s) {
    select_s += seconds_of([&] { benchmark::DoNotOptimize(read_all_rows(db)); });
    export_s += seconds_of([&] {
      auto text = transfer::build_export_document(db, std::nullopt);
      if (!text)
        s.SkipWithError(text.error().text().c_str());
      else
        bytes = text->size();
    });
  }
  // Mean per iteration: 0.5 s over 10 iterations gives 50 ms.
  s.counters["select_ms"] = 1000 * select_s / static_cast<double>(s.iterations());
  s.counters["export_ms"] = 1000 * export_s / static_cast<double>(s.iterations());
  // Both totals span the same iterations, so the count cancels out.
  s.counters["ratio"] = export_s / select_s;
  s.counters["document_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(ExportAgainstBareSelect)->Unit(benchmark::kMillisecond);

static void Argon2idDerivation(benchmark::State& s) {
  // Made outside the loop, so only the derivation is timed, with the same input each time.
  const std::string salt(16, 's');
  for (auto _ : s) {
    auto key = transfer::derive_backup_key("contraseña", salt);
    if (!key) s.SkipWithError(key.error().text().c_str());
  }
}
BENCHMARK(Argon2idDerivation)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
