#pragma once
// What the year-of-data benchmarks share: wall-clock samples taken in turns
// with their baselines, reduced to medians, and the quick mode that
// NUVEL_BENCH_QUICK=1 asks for.
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace nuvel::bench {

inline bool quick_mode() {
  const char* quick = std::getenv("NUVEL_BENCH_QUICK");
  return quick && *quick && std::strcmp(quick, "0") != 0;
}

template <class Work>
double seconds_of(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The CPU time of the whole process, its threads included.
inline double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Samples by name; each name's median in milliseconds.
class Samples {
 public:
  void add(const std::string& name, double seconds) { samples_[name].push_back(seconds * 1e3); }
  double median_ms(const std::string& name) const {
    auto found = samples_.find(name);
    if (found == samples_.end() || found->second.empty()) throw std::logic_error("no samples of " + name);
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

// One run of `work`, sampled by the wall clock under `name` and by the
// process's CPU time under `name` + " cpu". On a machine that other work
// keeps busy the wall clock stretches most where a command hands its work to
// another thread and waits for it; the CPU time shows what the work itself
// costs.
template <class Work>
void measure(Samples& s, const std::string& name, Work&& work) {
  const double cpu = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  s.add(name + " cpu", process_cpu_seconds() - cpu);
  s.add(name, std::chrono::duration<double>(end - start).count());
}

// Steps a statement to its end and touches every cell once by its stored
// type, as any reader of the rows must; answers a sum so nothing is skipped.
inline std::int64_t read_rows(sqlite3_stmt* stmt) {
  std::int64_t sum = 0;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    for (int c = 0; c < columns; ++c) switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: sum += sqlite3_column_int64(stmt, c); break;
        case SQLITE_FLOAT: sum += static_cast<std::int64_t>(sqlite3_column_double(stmt, c)); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: sum += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0); break;
        default: break;
      }
  return sum;
}

// One query prepared, read to its end and finalised.
inline std::int64_t read_query(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
  const std::int64_t sum = read_rows(stmt);
  sqlite3_finalize(stmt);
  return sum;
}

}  // namespace nuvel::bench
