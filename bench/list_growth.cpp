// How `list_tasks` and `list_activity` grow from a year of data to ten years
// (20,000 to 200,000 tasks, 22,000 to 220,000 chronicle entries), beside the
// C floor: the same query with the same ORDER BY, every cell read. A list
// that grows faster than its floor spends the difference outside SQLite.
//   list-growth        (NUVEL_BENCH_QUICK=1: fewer samples)
// The calls are timed as a screen makes them again and again: each after a
// call of the same size.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "measure.h"
#include "testkit/testkit.h"
#include "year_data.h"

using namespace nuvel;
using namespace nuvel::bench;

namespace {

// The commands' own queries, written out again: a change there shows here as
// a floor that no longer matches the command's rows.
const char* const kTasksFloor =
    "SELECT id, text, done, es_vuro, "
    "coalesce(deferred_at IS NOT NULL AND date(deferred_at,'localtime') = date('now','localtime'), 0) AS pospuesta, "
    "created, done_at, prioridad, esfuerzo, duracion_est, ambito FROM tasks ORDER BY done ASC, id DESC";
const char* const kActivityFloor =
    "SELECT 'task', id, text, coalesce(done_at, datetime(created,'localtime')) AS ts, es_vuro, esfuerzo, ambito, NULL "
    "FROM tasks WHERE done = 1 "
    "UNION ALL SELECT kind, id, text, created, 0, '', ambito, NULL FROM journal "
    "UNION ALL SELECT 'session', s.id, t.text, datetime(s.created,'localtime'), 0, '', t.ambito, s.minutes "
    "FROM focus_sessions s JOIN tasks t ON t.id = s.task_id "
    "UNION ALL SELECT 'trabajo', w.id, t.text, datetime(w.created,'localtime'), 0, '', t.ambito, w.minutes "
    "FROM tramos_trabajo w JOIN tasks t ON t.id = w.task_id "
    "ORDER BY ts DESC";

struct List {
  const char* command;
  const char* floor;
};
constexpr List kLists[] = {{"list_tasks", kTasksFloor}, {"list_activity", kActivityFloor}};

struct Size {
  int scale;
  std::unique_ptr<testkit::Backend> app;
  std::size_t answer_bytes[2] = {0, 0};
};

std::string key(const char* what, const char* list, int scale) {
  return std::string(what) + " " + list + " " + std::to_string(scale);
}

}  // namespace

int main() {
  const bool quick = quick_mode();
  Size sizes[] = {{1, nullptr}, {10, nullptr}};
  for (Size& size : sizes) {
    size.app = std::make_unique<testkit::Backend>();
    auto db = size.app->state().database.lock();
    fill_database(**db, kYearProfile.scaled(size.scale), size.app->state().device_id);
  }
  std::printf("list growth: %d to %d tasks, %d to %d chronicle entries\n", kYearProfile.tasks(),
              kYearProfile.scaled(10).tasks(), kYearProfile.chronicle(), kYearProfile.scaled(10).chronicle());

  Samples samples;
  const int rounds = quick ? 3 : 5;
  for (int round = 0; round < rounds; ++round) {
    for (Size& size : sizes) {
      for (std::size_t l = 0; l < std::size(kLists); ++l) {
        const List& list = kLists[l];
        Answer answer = size.app->call(list.command);  // the call before, of the same size
        if (!answer.ok) {
          std::cerr << list.command << ": " << answer.json << "\n";
          return 1;
        }
        // Each answer handed back once it is read, as the hosts do once they
        // have sent it on.
        give_back_answer_buffer(std::move(answer.json));
        samples.add(key("command", list.command, size.scale),
                    seconds_of([&] { answer = size.app->call(list.command); }));
        size.answer_bytes[l] = answer.json.size();
        give_back_answer_buffer(std::move(answer.json));
        sqlite3* db = size.app->db().handle();
        samples.add(key("floor", list.command, size.scale), seconds_of([&] { (void)read_query(db, list.floor); }));
      }
    }
  }

  std::printf("\nmedian of %d interleaved samples   %10s %10s %8s\n", rounds, "1 year", "10 years", "growth");
  for (std::size_t l = 0; l < std::size(kLists); ++l) {
    const char* name = kLists[l].command;
    const double c1 = samples.median_ms(key("command", name, 1)), c10 = samples.median_ms(key("command", name, 10));
    const double f1 = samples.median_ms(key("floor", name, 1)), f10 = samples.median_ms(key("floor", name, 10));
    std::printf("%-14s command                %7.1f ms %7.1f ms %7.1fx   (answer %.1f MB to %.1f MB)\n", name, c1, c10,
                c10 / c1, sizes[0].answer_bytes[l] / 1e6, sizes[1].answer_bytes[l] / 1e6);
    std::printf("%-14s C floor, same ORDER BY %7.1f ms %7.1f ms %7.1fx\n", name, f1, f10, f10 / f1);
    const double excess = (c10 / c1) / (f10 / f1);
    std::printf("%-14s command / floor        %8.2fx   %8.2fx   growth against the floor's: %.2fx%s\n", name, c1 / f1,
                c10 / f10, excess,
                excess <= 1.1 ? " (goal met: no faster than the floor)" : " (grows faster than the floor)");
  }
  return 0;
}
