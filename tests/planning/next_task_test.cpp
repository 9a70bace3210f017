// The next-task recommendation: the schedule sets as pure rules, then the
// filters and ordering through the command on a fixture of tasks and schedules.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "recommend.h"
#include "test_util.h"
#include "testkit/testkit.h"

using namespace nuvel;
using planning::ScheduleSets;
using planning_test::poison;
using planning_test::sql;

TEST(ScheduleSets, SortsEachScheduleByWhatItsDaysSayAboutNow) {
  // Which sets the schedule "S" lands in: k(nown), l(abel), n(o slot today), e(nded).
  struct Case {
    const char* dias;
    std::int64_t today;
    std::int64_t now_min;
    const char* sets;
  } cases[] = {
      {"{}", 1, 600, "kl"},
      {"no es json", 1, 600, "k"},
      {R"({"1":{"i":"09:00"}})", 1, 600, "k"},
      {R"({"1":{"i":"09:00","f":"17:00"}})", 1, 1019, "k"},
      {R"({"1":{"i":"09:00","f":"17:00"}})", 1, 1020, "ke"},
      {R"({"1":{"i":"09:00","f":"17:00"}})", 2, 600, "kn"},
      // Tuesday 22:00 to 02:00, asked on Wednesday: no slot all day, ended from 02:00.
      {R"({"2":{"i":"22:00","f":"02:00"}})", 3, 60, "kn"},
      {R"({"2":{"i":"22:00","f":"02:00"}})", 3, 120, "kne"},
      // Still running on Tuesday itself, past its start.
      {R"({"2":{"i":"22:00","f":"02:00"}})", 2, 1400, "k"},
      // 09:00 to 09:00 covers a whole day: never ended on its own day.
      {R"({"1":["09:00","09:00"]})", 1, 1439, "k"},
      {R"({"1":["09:00","09:00"],"2":["10:00","11:00"]})", 2, 540, "ke"},
      {R"({"1":["09:00","09:00"],"2":["10:00","11:00"]})", 2, 539, "k"},
      // At midnight no slot of today has ended; yesterday's up to 00:00 has.
      {R"({"0":["22:00","00:00"],"1":["00:00","00:00"]})", 1, 0, "ke"},
      {R"({"1":["00:00","00:01"]})", 1, 0, "k"},
      // Weekday 7 names no slot; its yesterday is 6. Sunday's yesterday is 6 too.
      {R"({"6":["20:00","01:00"]})", 7, 90, "kne"},
      {R"({"6":["20:00","01:00"]})", 0, 90, "kne"},
      // Negative and extreme weekdays: yesterday is (today + 6) truncated mod 7.
      {R"({"5":["20:00","01:00"]})", -1, 90, "kne"},
      {R"({"-1":["20:00","01:00"]})", -7, 90, "kne"},
      {R"({"6":["20:00","01:00"]})", std::numeric_limits<std::int64_t>::max(), 90, "kne"},
      {R"({"1":["00:00","99999999999999999:00"]})", 1, std::numeric_limits<std::int64_t>::max(), "ke"},
  };
  for (const auto& c : cases) {
    ScheduleSets sets;
    sets.add("S", c.dias, c.today, c.now_min);
    std::string found;
    if (sets.known.count("S")) found += 'k';
    if (sets.labels.count("S")) found += 'l';
    if (sets.no_slot_today.count("S")) found += 'n';
    if (sets.ended.count("S")) found += 'e';
    EXPECT_EQ(found, c.sets) << c.dias << " today " << c.today << " at " << c.now_min;
  }
}

TEST(ScheduleSets, TwoSchedulesOfOneNameAddTogether) {
  ScheduleSets sets;
  sets.add("S", "{}", 1, 600);
  sets.add("S", R"({"3":["09:00","10:00"]})", 1, 600);
  planning::Tarea task;
  task.ambito = "S";
  EXPECT_EQ(sets.labels.count("S") + sets.no_slot_today.count("S"), 2u);
  EXPECT_EQ(planning::scope_class(task, sets, ""), 4);  // no slot today wins over the label
}

namespace {

// Monday 10:00, from the point of view of these schedules:
//   Trabajo  Monday to Friday 09:00-17:00  running
//   Gimnasio Monday 07:00-08:00            ended
//   Noche    Tuesday 22:00-02:00           no slot today
//   Casa     a label
//   Tarde    Monday 18:00-20:00            still to come
//   Roto     unreadable days
void add_fixture(testkit::Backend& app) {
  const std::string work = R"({"1":["09:00","17:00"],"2":["09:00","17:00"],"3":["09:00","17:00"],)"
                           R"("4":["09:00","17:00"],"5":["09:00","17:00"]})";
  sql(app, "INSERT INTO horarios (nombre, dias) VALUES ('Trabajo', '" + work +
               "'), "
               "('Gimnasio', '{\"1\":[\"07:00\",\"08:00\"]}'), ('Noche', '{\"2\":[\"22:00\",\"02:00\"]}'), "
               "('Casa', '{}'), ('Tarde', '{\"1\":[\"18:00\",\"20:00\"]}'), ('Roto', 'x')");
  // id, text, ambito, esfuerzo, prioridad, created, duracion_est
  sql(app, R"(INSERT INTO tasks (id, text, ambito, esfuerzo, prioridad, created, duracion_est) VALUES
    (1, 'sin ambito media', NULL, 'media', 0, '2026-01-01 10:00:00', 20),
    (2, 'trabajo baja', 'Trabajo', 'baja', 0, '2026-01-01 09:00:00', 5),
    (3, 'gimnasio alta', 'Gimnasio', 'alta', 0, '2026-01-01 09:00:00', 20),
    (4, 'noche', 'Noche', 'media', 0, '2026-01-01 09:00:00', 20),
    (5, 'noche prioridad', 'Noche', 'baja', 1, '2026-01-03 09:00:00', 500),
    (6, 'casa alta', 'Casa', 'alta', 0, '2026-01-05 09:00:00', 60),
    (7, 'tarde media', 'Tarde', 'media', 0, '2026-01-01 09:00:00', 20),
    (8, 'roto alta', 'Roto', 'alta', 0, '2026-01-01 09:00:00', 20),
    (9, 'desconocido baja', 'NoExiste', 'baja', 0, '2026-01-01 08:00:00', 20),
    (10, 'prioridad sin ambito', NULL, 'baja', 1, '2026-01-09 09:00:00', 20),
    (11, 'trabajo alta', 'Trabajo', 'alta', 0, '2026-01-02 09:00:00', 20),
    (12, 'trabajo alta antes', 'Trabajo', 'alta', 0, '2026-01-01 09:00:00', 20),
    (13, 'trabajo alta igual', 'Trabajo', 'alta', 0, '2026-01-01 09:00:00', 20),
    (14, 'esfuerzo desconocido', '', 'ALTA', 0, '2026-01-01 09:00:00', 20))");
}

// The ids suggested one after another, each turned down in the next call, as
// the task engine does through a series of suggestions.
std::vector<std::int64_t> series(testkit::Backend& app, Json args) {
  std::vector<std::int64_t> ids;
  args["exclude"] = Json::array();
  for (;;) {
    Json t = app.ok("next_task", args);
    if (t.is_null()) return ids;
    ids.push_back(t["id"]);
    args["exclude"].push_back(t["id"]);
    if (ids.size() > 20) return ids;
  }
}

using Ids = std::vector<std::int64_t>;

}  // namespace

TEST(NextTask, OrdersByPriorityScopeEffortAndCreation) {
  testkit::Backend app;
  add_fixture(app);
  const Json monday_work = {
      {"energy", nullptr}, {"minutes", 9999}, {"ambito", "Trabajo"}, {"today", 1}, {"nowMin", 600}};
  // Priority (10 class 1, 5 class 4); the active slot's tasks (alta by
  // creation, the tie in query order, then baja); no schedule, a label or an
  // unknown name; running or future slots and the unreadable one; ended last.
  // Noche's task without priority has no slot today and is never suggested.
  EXPECT_EQ(series(app, monday_work), (Ids{10, 5, 12, 13, 11, 2, 6, 1, 9, 14, 8, 7, 3}));

  Json ended_slot = monday_work;
  ended_slot["ambito"] = "Gimnasio";  // the active slot wins even when it has ended
  // Trabajo's slot now ranks with the others that run or are to come; equal
  // alta tasks of one creation time keep the query's order.
  EXPECT_EQ(series(app, ended_slot), (Ids{10, 5, 3, 6, 1, 9, 14, 8, 12, 13, 11, 7, 2}));

  Json unknown_slot = monday_work;
  unknown_slot["ambito"] = "NoExiste";  // names no schedule: no class 0
  EXPECT_EQ(series(app, unknown_slot).at(2), 6);
}

TEST(NextTask, EnergyAndMinutesFilterAllButPriorityTasks) {
  testkit::Backend app;
  add_fixture(app);
  const Json base = {{"ambito", "Trabajo"}, {"today", 1}, {"nowMin", 600}};
  struct Case {
    Json extra;
    Ids expected;
  } cases[] = {
      // "baja" keeps baja tasks; the unknown "ALTA" counts as media and goes.
      {{{"energy", "baja"}, {"minutes", 9999}}, {10, 5, 2, 9}},
      // "media" and any unknown level drop alta tasks.
      {{{"energy", "media"}, {"minutes", 9999}}, {10, 5, 2, 1, 9, 14, 7}},
      {{{"energy", "Alta"}, {"minutes", 9999}}, {10, 5, 2, 1, 9, 14, 7}},
      // 20 minutes by default: the 60-minute label task goes, priority 500 stays.
      {{{"energy", "alta"}}, {10, 5, 12, 13, 11, 2, 1, 9, 14, 8, 7, 3}},
      {{{"minutes", 60}}, {10, 5, 12, 13, 11, 2, 6, 1, 9, 14, 8, 7, 3}},
      {{{"minutes", 4}}, {10, 5}},
  };
  for (const auto& c : cases) {
    Json args = base;
    args.update(c.extra);
    EXPECT_EQ(series(app, args), c.expected) << c.extra.dump();
  }
}

TEST(NextTask, AnswersOnlyOpenTasksThatAreNeitherTheMissionNorDeferredToday) {
  testkit::Backend app;
  EXPECT_TRUE(app.ok("next_task").is_null());
  for (const char* text : {"mision", "hecha", "pospuesta hoy", "pospuesta antes", "rara"})
    app.ok("add_task", {{"text", text}});
  app.ok("set_vuro", {{"id", 1}});
  app.ok("set_done", {{"id", 2}, {"done", true}});
  app.ok("defer_task", {{"id", 3}});
  sql(app,
      "UPDATE tasks SET deferred_at = datetime('now', '-2 days') WHERE id = 4;"
      "UPDATE tasks SET deferred_at = 'no es una fecha', created = '2000-01-01 00:00:00' WHERE id = 5;"
      "UPDATE tasks SET created = '2001-01-01 00:00:00' WHERE id = 4;"
      "UPDATE tasks SET esfuerzo = 'media', duracion_est = 20");
  // A deferral time that is not a date counts as none, as in the task list.
  const std::string list = app.call("list_tasks").json;
  const Json task = app.ok("next_task");
  EXPECT_EQ(task["id"], 5);
  EXPECT_NE(list.find(app.call("next_task").json), std::string::npos) << "the same record as the list";
  EXPECT_EQ(series(app, Json::object()), (Ids{5, 4}));

  // Only the mission left open: nothing to suggest.
  sql(app, "UPDATE tasks SET done = 1 WHERE id IN (3, 4, 5)");
  EXPECT_TRUE(app.ok("next_task", {{"exclude", {99}}}).is_null());
}

TEST(NextTask, SkipsUnreadableRowsAndRefusesIllTypedArguments) {
  testkit::Backend app;
  app.ok("add_task", {{"text", "buena"}});
  app.ok("add_task", {{"text", "mala"}});
  sql(app,
      "UPDATE tasks SET esfuerzo = 'media', duracion_est = 20;"
      "UPDATE tasks SET created = '1999-01-01', esfuerzo = x'00' WHERE id = 2;"
      "INSERT INTO horarios (nombre, dias) VALUES (x'00', '{}')");
  EXPECT_EQ(app.ok("next_task")["id"], 1);

  EXPECT_NE(app.err("next_task", {{"exclude", {1, "2"}}}).find("`exclude`"), std::string::npos);
  EXPECT_NE(app.err("next_task", {{"nowMin", 1.5}}).find("`nowMin`"), std::string::npos);
  EXPECT_EQ(app.ok("next_task", {{"exclude", nullptr},
                                 {"energy", nullptr},
                                 {"minutes", nullptr},
                                 {"ambito", nullptr},
                                 {"today", nullptr},
                                 {"nowMin", nullptr}})["id"],
            1);
  poison(app);
  EXPECT_EQ(app.err("next_task"), kPoisonedLockText);
}
