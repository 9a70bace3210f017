// One command round trip through the dispatcher, and init_schema on a
// database that is already current (what every start after the first does).
#include <benchmark/benchmark.h>

#include "core/schema.h"
#include "core/settings.h"
#include "testkit/testkit.h"

using namespace nuvel;

static void GetSettingThroughDispatcher(benchmark::State& s) {
  testkit::Backend app;
  app.ok("set_setting", {{"key", "tema_idioma"}, {"value", "es"}});
  const Json args = {{"key", "tema_idioma"}};
  for (auto _ : s) benchmark::DoNotOptimize(app.call("get_setting", args));
}
BENCHMARK(GetSettingThroughDispatcher);

static void ReadSettingBare(benchmark::State& s) {
  testkit::Backend app;
  app.ok("set_setting", {{"key", "tema_idioma"}, {"value", "es"}});
  Database& db = app.db();
  for (auto _ : s) benchmark::DoNotOptimize(read_setting(db, "tema_idioma"));
}
BENCHMARK(ReadSettingBare);

static void InitSchemaOnCurrentFile(benchmark::State& s) {
  testkit::Backend app;
  Database& db = app.db();
  for (auto _ : s) {
    auto r = init_schema(db);
    if (!r) s.SkipWithError(r.error().text().c_str());
  }
}
BENCHMARK(InitSchemaOnCurrentFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
