// The day's mission, completion, focus sessions, work stretches and the
// learned durations.
#include <gtest/gtest.h>

#include "rules.h"
#include "test_util.h"
#include "testkit/testkit.h"

using namespace nuvel;
using planning_test::sql;
using testkit::query_value;

namespace {

// Ids in a fresh backend start at 1 and follow the order of `texts`, which is why the tests below
// address tasks by plain numbers.
void add_tasks(testkit::Backend& app, std::initializer_list<const char*> texts) {
  for (const char* t : texts) app.ok("add_task", {{"text", t}});
}

// Lists the flagged ids in ascending order, finished tasks included, so it can differ from what
// `get_vuro` answers. `group_concat` over no rows is NULL, which `coalesce` turns into an empty
// string.
Json flagged(testkit::Backend& app) {
  return query_value(app.db(),
                     "SELECT coalesce(group_concat(id), '') FROM (SELECT id FROM tasks WHERE es_vuro = 1 ORDER BY id)");
}

}  // namespace

TEST(Mission, SetGetClearAndFinish) {
  testkit::Backend app;
  add_tasks(app, {"uno", "dos"});
  EXPECT_TRUE(app.ok("get_vuro").is_null());
  app.ok("set_vuro", {{"id", 1}});
  app.ok("set_first_step", {{"id", 1}, {"step", "abrir"}});
  // The raw text is compared to fix the member order and to show that an unset `intencion` is sent
  // as null, not left out.
  Answer a = app.call("get_vuro");
  EXPECT_EQ(a.json, R"({"id":1,"text":"uno","sessions":0,"primer_paso":"abrir","intencion":null})");

  app.ok("set_vuro", {{"id", 2}});
  EXPECT_EQ(flagged(app), "2");
  app.ok("set_done", {{"id", 2}, {"done", true}});
  EXPECT_TRUE(app.ok("get_vuro").is_null());  // a finished mission is no longer the mission
  EXPECT_EQ(flagged(app), "2");               // but it keeps its flag for the day's count
  app.ok("set_done", {{"id", 2}, {"done", false}});
  EXPECT_EQ(app.ok("get_vuro")["id"], 2);
  EXPECT_TRUE(query_value(app.db(), "SELECT done_at FROM tasks WHERE id = 2").is_null());

  app.ok("set_vuro", {{"id", 999}});  // no such task: the old mission is cleared all the same
  EXPECT_EQ(flagged(app), "");
  EXPECT_TRUE(app.ok("get_vuro").is_null());
}

// Two missions finished in one day both stay missions: choosing the next one,
// or leaving the day without one, moves the flag among open tasks only.
TEST(Mission, FinishedMissionsKeepTheirFlag) {
  testkit::Backend app;
  add_tasks(app, {"uno", "dos", "tres"});
  app.ok("set_vuro", {{"id", 1}});
  app.ok("set_done", {{"id", 1}, {"done", true}});
  app.ok("set_vuro", {{"id", 2}});
  EXPECT_EQ(flagged(app), "1,2");
  app.ok("set_done", {{"id", 2}, {"done", true}});
  app.ok("clear_vuro");
  EXPECT_EQ(flagged(app), "1,2");
  EXPECT_TRUE(app.ok("get_vuro").is_null());

  app.ok("set_vuro", {{"id", 1}});  // a finished task does not become the mission again
  EXPECT_EQ(flagged(app), "1,2");
  EXPECT_TRUE(app.ok("get_vuro").is_null());

  app.ok("set_vuro", {{"id", 3}});
  EXPECT_EQ(flagged(app), "1,2,3");
  // Reopened while another task is the mission: an ordinary task again.
  app.ok("set_done", {{"id", 1}, {"done", false}});
  EXPECT_EQ(flagged(app), "2,3");
  EXPECT_EQ(app.ok("get_vuro")["id"], 3);
  // Reopened with no other mission: the mission again.
  app.ok("clear_vuro");
  app.ok("set_done", {{"id", 2}, {"done", false}});
  EXPECT_EQ(flagged(app), "2");
  EXPECT_EQ(app.ok("get_vuro")["id"], 2);
}

TEST(Mission, MergedDataWithSeveralFlagsAnswersTheLowestIdAndSetClearsAll) {
  testkit::Backend app;
  add_tasks(app, {"uno", "dos", "tres"});
  // Written straight to the table because `set_vuro` moves the flag and would not leave two open
  // tasks holding it.
  sql(app, "UPDATE tasks SET es_vuro = 1 WHERE id IN (2, 3)");
  EXPECT_EQ(app.ok("get_vuro")["id"], 2);
  app.ok("set_vuro", {{"id", 1}});
  EXPECT_EQ(flagged(app), "1");
}

// ABORT undoes what the failing statement has changed so far but not the statements before it. If
// clearing task 1 and flagging task 2 were separate statements outside a transaction, the first
// would survive and leave no mission.
TEST(Mission, SwitchingIsOneStatementSoAFailureKeepsTheOldMission) {
  testkit::Backend app;
  add_tasks(app, {"uno", "dos"});
  app.ok("set_vuro", {{"id", 1}});
  // Make any write that would flag task 2 fail.
  sql(app,
      "CREATE TRIGGER refuse_two BEFORE UPDATE OF es_vuro ON tasks WHEN NEW.id = 2 AND NEW.es_vuro = 1 "
      "BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_EQ(app.err("set_vuro", {{"id", 2}}), "no");
  EXPECT_EQ(flagged(app), "1");
}

TEST(Completion, StampsLocalTimeAndReopeningClearsIt) {
  testkit::Backend app;
  add_tasks(app, {"uno"});
  app.ok("set_done", {{"id", 1}, {"done", true}});
  // Timestamps in this format sort as text in time order, so a string comparison works. The five
  // seconds leave room for a slow run.
  EXPECT_EQ(query_value(app.db(), "SELECT done_at >= datetime('now','localtime','-5 seconds') AND done = 1 FROM tasks"),
            1);
  // Backdated so that the second completion is visible even when both calls fall within the same
  // second.
  sql(app, "UPDATE tasks SET done_at = '2000-01-01 00:00:00'");
  app.ok("set_done", {{"id", 1}, {"done", true}});  // twice: the second time counts
  EXPECT_NE(query_value(app.db(), "SELECT done_at FROM tasks"), "2000-01-01 00:00:00");
  app.ok("set_done", {{"id", 1}, {"done", false}});
  EXPECT_EQ(query_value(app.db(), "SELECT done = 0 AND done_at IS NULL FROM tasks"), 1);
  // Completing an id that has no task is answered with null, not an error.
  EXPECT_TRUE(app.ok("set_done", {{"id", 42}, {"done", true}}).is_null());
}

TEST(Sessions, CountOnlyTodaysSessionsOfTheMission) {
  testkit::Backend app;
  add_tasks(app, {"uno", "dos"});
  app.ok("set_vuro", {{"id", 1}});
  app.ok("record_session", {{"taskId", 1}, {"minutes", 25}});
  app.ok("record_session", {{"taskId", 1}, {"minutes", 25}});
  app.ok("record_session", {{"taskId", 2}, {"minutes", 25}});
  // Two days back lies outside today whether the stored time is read as UTC or as local time.
  sql(app, "INSERT INTO focus_sessions (task_id, minutes, created) VALUES (1, 25, datetime('now','-2 days'))");
  EXPECT_EQ(app.ok("get_vuro")["sessions"], 2);
}

// The learned value carries over from case to case, so their order matters. With integer division:
// (60 + 25) / 4 = 21, then (63 + 25) / 4 = 22. Next, 0 is clamped to 1, giving (66 + 1) / 4 = 16,
// and 500 is clamped to 240, giving (48 + 240) / 4 = 72. The session rows still hold 0 and 500 as
// sent.
TEST(Sessions, RowsKeepRawMinutesAndLearningUsesClampedOnes) {
  testkit::Backend app;
  add_tasks(app, {"Ordenar"});  // media
  struct Case {
    std::int64_t minutes;
    int learned;  // from the default 20: (3 * old + clamp(m)) / 4
  } cases[] = {{25, 21}, {25, 22}, {0, 16}, {500, 72}};
  for (const auto& c : cases) {
    app.ok("record_session", {{"taskId", 1}, {"minutes", c.minutes}});
    EXPECT_EQ(app.ok("get_setting", {{"key", "learn_media"}}), std::to_string(c.learned)) << c.minutes;
  }
  EXPECT_EQ(query_value(app.db(), "SELECT group_concat(minutes) FROM (SELECT minutes FROM focus_sessions ORDER BY id)"),
            "25,25,0,500");
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM focus_sessions WHERE task_uuid = (SELECT uuid FROM tasks)"), 4);
}

TEST(Sessions, AnUnknownTaskKeepsTheRowAndLearnsNothing) {
  testkit::Backend app;
  EXPECT_TRUE(app.ok("record_session", {{"taskId", 9}, {"minutes", 30}}).is_null());
  // The id is stored as sent, but with no task to take a uuid from, that column stays NULL.
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM focus_sessions WHERE task_id = 9 AND task_uuid IS NULL"), 1);
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM settings WHERE key LIKE 'learn_%'"), 0);
}

TEST(WorkStretches, EachCallIsItsOwnRowAndNothingIsLearnt) {
  testkit::Backend app;
  add_tasks(app, {"Comprar pan"});
  app.ok("record_tramo_trabajo", {{"taskId", 1}, {"minutes", 0}});
  app.ok("record_tramo_trabajo", {{"taskId", 1}, {"minutes", 7}});
  // A stretch for an id without a task is stored like the others.
  app.ok("record_tramo_trabajo", {{"taskId", 404}, {"minutes", 7}});
  EXPECT_EQ(query_value(app.db(), "SELECT group_concat(minutes) FROM (SELECT minutes FROM tramos_trabajo ORDER BY id)"),
            "0,7,7");
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM settings WHERE key LIKE 'learn_%'"), 0);
}

// The limits are tested at their edges: `safe` is accepted and `safe + 1` refused. Ids are bounded
// on both sides, so `-safe` passes and `-safe - 1` does not, whereas minutes may not be negative
// at all.
TEST(Sessions, SessionsAndStretchesRefuseLengthsNoReaderHoldsExactly) {
  testkit::Backend app;
  add_tasks(app, {"Ordenar"});
  const std::int64_t safe = 9007199254740991;  // 2^53 - 1, the largest integer the page holds exactly
  struct Case {
    std::int64_t task_id;
    std::int64_t minutes;
    const char* error;  // nullptr: stored
  } cases[] = {
      {1, -1, "Minutos inválidos (de 0 a 9007199254740991)."},
      {1, safe + 1, "Minutos inválidos (de 0 a 9007199254740991)."},
      {1, INT64_MAX, "Minutos inválidos (de 0 a 9007199254740991)."},
      {INT64_MAX, 5, "Tarea inválida (id fuera de rango)."},
      {-safe - 1, 5, "Tarea inválida (id fuera de rango)."},
      {1, safe, nullptr},
      {-safe, 0, nullptr},
  };
  // Both commands share the same limits and messages, so one table of cases serves them.
  for (const char* command : {"record_session", "record_tramo_trabajo"}) {
    for (const auto& c : cases) {
      const Json args = {{"taskId", c.task_id}, {"minutes", c.minutes}};
      if (c.error)
        EXPECT_EQ(app.err(command, args), c.error) << command << args.dump();
      else
        app.ok(command, args);
    }
  }
  // Each table ends with just its two accepted rows, so no refused call left one behind.
  EXPECT_EQ(query_value(app.db(),
                        "SELECT (SELECT group_concat(minutes) FROM focus_sessions) || '|' || "
                        "(SELECT group_concat(minutes) FROM tramos_trabajo)"),
            "9007199254740991,0|9007199254740991,0");
}

TEST(ActualTime, StoresClampedMinutesAndLearns) {
  testkit::Backend app;
  add_tasks(app, {"Comprar pan"});  // baja, default 5
  // -5 is clamped to 1 before it is stored and learned from: (3 * 5 + 1) / 4 = 4.
  app.ok("record_actual_time", {{"id", 1}, {"minutes", -5}});
  EXPECT_EQ(query_value(app.db(), "SELECT actual_min FROM tasks"), 1);
  EXPECT_EQ(app.ok("get_setting", {{"key", "learn_baja"}}), "4");
  app.ok("record_actual_time", {{"id", 1}, {"minutes", 1000}});
  EXPECT_EQ(query_value(app.db(), "SELECT actual_min FROM tasks"), 240);

  // Unlike `record_session`, this command fails for an unknown task. The single `learn_` row
  // counted next is the one from the calls above.
  EXPECT_EQ(app.err("record_actual_time", {{"id", 2}, {"minutes", 10}}), "Query returned no rows");
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM settings WHERE key LIKE 'learn_%'"), 1);

  // An effort written by other means learns under its own key, from 20.
  sql(app, "UPDATE tasks SET esfuerzo = 'enorme'");
  // (3 * 20 + 40) / 4 = 25.
  app.ok("record_actual_time", {{"id", 1}, {"minutes", 40}});
  EXPECT_EQ(app.ok("get_setting", {{"key", "learn_enorme"}}), "25");
}

// The step is (3 * old + minutes) / 4, held within 1 to 240. From 60 with 240 minutes it gives
// (180 + 240) / 4 = 105, and from -100 with 10 it gives a negative number, raised to 1. INT64_MAX
// / 3 + 1 is the smallest value whose triple no longer fits in 64 bits, so it catches a plain
// multiplication that would overflow, as do the two extremes.
TEST(LearnedDuration, StepIsAQuarterTowardsTheMinutesAndCannotOverflow) {
  struct Case {
    std::int64_t old_value, minutes, next;
  } cases[] = {
      {20, 25, 21},        {21, 25, 22},    {5, 1, 4},  {60, 240, 105},      {-100, 10, 1},
      {1, 1, 1},           {240, 240, 240}, {-1, 1, 1}, {INT64_MAX, 1, 240}, {INT64_MAX / 3 + 1, 240, 240},
      {INT64_MIN, 240, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(planning::next_learned_value(c.old_value, c.minutes), c.next) << c.old_value << " " << c.minutes;
}

// Falling back to 60 gives (180 + 30) / 4 = 52, whereas a value read as 30 stays at (90 + 30) / 4
// = 30, so the result shows which path was taken. Blanks and decimals make a value unreadable, but
// a leading plus does not. INT64_MAX is readable and ends at the upper limit of 240, while the
// twenty-digit number does not fit and counts as unreadable.
TEST(LearnedDuration, UnreadableStoredValuesFallBackToTheDefault) {
  testkit::Backend app;
  add_tasks(app, {"Diseñar logo"});  // alta, default 60
  struct Case {
    const char* stored;
    const char* learned;
  } cases[] = {{" 30", "52"},
               {"30 ", "52"},
               {"3.0", "52"},
               {"x", "52"},
               {"+30", "30"},
               {"9223372036854775807", "240"},
               {"99999999999999999999", "52"}};
  for (const auto& c : cases) {
    // Stored afresh for each case, since the session that follows overwrites the setting with its
    // new learned value.
    app.ok("set_setting", {{"key", "learn_alta"}, {"value", c.stored}});
    app.ok("record_session", {{"taskId", 1}, {"minutes", 30}});
    EXPECT_EQ(app.ok("get_setting", {{"key", "learn_alta"}}), c.learned) << c.stored;
  }
}
