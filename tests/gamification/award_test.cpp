// Awards, achievements, the state and milestones, through the dispatcher as
// the interface calls them.
#include <gtest/gtest.h>

#include <string>

#include "gamification/counter_maps.h"
#include "testkit/testkit.h"

using namespace nuvel;
using testkit::query_value;
using testkit::run_sql;
using testkit::stored_setting;

namespace {

// The key must already be stored, since an absent setting reads as null and holds no string. Text
// that does not parse gives an empty map, so matching a map with entries also proves the stored
// text well formed.
gamification::CounterMap map_of(testkit::Backend& app, const std::string& key) {
  return gamification::parse_counter_map(stored_setting(app, key).get<std::string>());
}

Json award(testkit::Backend& app, const char* kind, Json detail = nullptr) {
  return app.ok("award", {{"kind", kind}, {"detail", detail}});
}

// Flattens the milestones in the order list_hitos answers, so one comparison checks kinds, refs,
// order and count. Each entry ends in a space, hence the trailing blank in the expected texts.
std::string hitos(testkit::Backend& app) {
  std::string out;
  for (const auto& h : app.ok("list_hitos"))
    out += h["kind"].get<std::string>() + ":" + h["ref"].get<std::string>() + " ";
  return out;
}

// Gives this device's XP entry `xp` points, as earlier awards would have.
void set_xp(testkit::Backend& app, std::int64_t xp) {
  // Replaces the whole map, so entries of other devices go too, and needs the gam_xp row to exist,
  // since an UPDATE without a match changes nothing. The points bring no milestone or achievement
  // by themselves; the next command takes them as its starting total.
  run_sql(app, "UPDATE settings SET value = '{\"" + app.state().device_id + "\":" + std::to_string(xp) +
                   "}' WHERE key = 'gam_xp'");
}

TEST(Award, FirstAwardAnswersInFieldOrderAndStoresOwnEntries) {
  testkit::Backend app;
  const Answer a = app.call("award", {{"kind", "task"}, {"detail", "alta"}});
  ASSERT_TRUE(a.ok) << a.json;
  EXPECT_EQ(a.json, R"({"xp":3,"level":1,"delta":3,"leveled_up":false,"new_logros":[],"streak":1,"best_streak":1})");
  const std::string me = app.state().device_id;
  EXPECT_EQ(map_of(app, "gam_xp"), (gamification::CounterMap{{me, 3}}));
  EXPECT_EQ(map_of(app, "gam_c_task"), (gamification::CounterMap{{me, 1}}));
  EXPECT_EQ(stored_setting(app, "gam_active_day"), query_value(app.db(), "SELECT date('now','localtime')"));
  EXPECT_EQ(stored_setting(app, "gam_streak"), "1");
  EXPECT_EQ(stored_setting(app, "gam_best_streak"), "1");
  EXPECT_EQ(hitos(app), "");
}

TEST(Award, XpAndCounterByKind) {
  // A session pays one point for each full 5 in its detail: 25 and +27 both give 5, 4 gives 0, and
  // -10 gives 0 rather than a loss. Text that is not a whole number, or has a leading blank, pays
  // 0 but still moves the counter. Case matters: Alta pays like an unknown detail, and Task is an
  // unknown kind that moves no counter.
  struct Case {
    const char* kind;
    Json detail;
    std::int64_t delta;
    const char* counter;  // nullptr: no counter moves
  } cases[] = {
      {"task", "alta", 3, "gam_c_task"},
      {"task", "media", 2, "gam_c_task"},
      {"task", "baja", 1, "gam_c_task"},
      {"task", "Alta", 1, "gam_c_task"},
      {"task", nullptr, 1, "gam_c_task"},
      {"session", "25", 5, "gam_c_session"},
      {"session", "+27", 5, "gam_c_session"},
      {"session", "4", 0, "gam_c_session"},
      {"session", "-10", 0, "gam_c_session"},
      {"session", "7.5", 0, "gam_c_session"},
      {"session", " 25", 0, "gam_c_session"},
      {"session", "abc", 0, "gam_c_session"},
      {"session", nullptr, 0, "gam_c_session"},
      {"event", "anual", 6, "gam_c_event"},
      {"event", "mes", 5, "gam_c_event"},
      {"event", "puntual", 3, "gam_c_event"},
      {"event", "semana", 1, "gam_c_event"},
      {"event", nullptr, 1, "gam_c_event"},
      {"foo", "alta", 1, nullptr},
      {"Task", "alta", 1, nullptr},
  };
  for (const auto& c : cases) {
    // A fresh backend for each case keeps the total equal to the delta; a shared one would carry
    // points and counters over.
    testkit::Backend app;
    const Json r = award(app, c.kind, c.detail);
    EXPECT_EQ(r["delta"], c.delta) << c.kind << " " << c.detail;
    EXPECT_EQ(r["xp"], c.delta);
    // The XP entry exists even for 0 points, and the day counts for the streak.
    EXPECT_EQ(map_of(app, "gam_xp"), (gamification::CounterMap{{app.state().device_id, c.delta}}));
    EXPECT_EQ(r["streak"], 1);
    for (auto key : gamification::kCounterMapKeys) {
      // gam_xp has no c_ field in the answer. For the other keys, cutting the 6 characters of
      // gam_c_ leaves the field's name: gam_c_task is answered as c_task.
      if (key == "gam_xp") continue;
      const bool moved = c.counter && key == c.counter;
      EXPECT_EQ(app.ok("get_gamification")["c_" + std::string(key.substr(6))], moved ? 1 : 0)
          << c.kind << " " << c.detail << " " << key;
    }
  }
}

// The counter moves on each award, even one that pays 0; only the points depend on the day mark.
TEST(Award, DayMarkedKindsPayFullOncePerDay) {
  testkit::Backend app;
  const Json today = query_value(app.db(), "SELECT date('now','localtime')");
  EXPECT_EQ(award(app, "mision")["delta"], 5);
  EXPECT_EQ(award(app, "mision")["delta"], 3);
  EXPECT_EQ(stored_setting(app, "gam_mision_day"), today);
  for (const char* kind : {"note", "animo"}) {
    const std::string mark = std::string("gam_") + kind + "_day";
    EXPECT_EQ(award(app, kind)["delta"], 1) << kind;
    // Plants a recognisable stamp in the mark's row. The value alone could not show a second
    // write, which would store the same date again.
    run_sql(app, "UPDATE settings SET updated_at = 'marca' WHERE key = '" + mark + "'");
    EXPECT_EQ(award(app, kind)["delta"], 0) << kind;
    EXPECT_EQ(stored_setting(app, mark), today);
    // The second award wrote no mark (the trigger would have restamped it).
    EXPECT_EQ(query_value(app.db(), "SELECT updated_at FROM settings WHERE key = '" + mark + "'"), "marca");
  }
  // A mark of another day pays in full again.
  run_sql(app, "UPDATE settings SET value = '2001-01-01' WHERE key IN ('gam_note_day', 'gam_mision_day')");
  EXPECT_EQ(award(app, "note")["delta"], 1);
  EXPECT_EQ(award(app, "mision")["delta"], 5);
  const Json s = app.ok("get_gamification");
  EXPECT_EQ(s["c_mision"], 3);
  EXPECT_EQ(s["c_note"], 3);
  EXPECT_EQ(s["c_animo"], 2);
  EXPECT_EQ(s["xp"], 5 + 3 + 1 + 0 + 1 + 0 + 1 + 5);
}

TEST(Award, LevelUpRecordsOneMilestoneAndTheLevelAchievement) {
  testkit::Backend app;
  // Level 5 starts at 80 points, so 78 is still level 4 and the 5 points of the day's first mision
  // cross into it.
  set_xp(app, 78);
  const Json r = award(app, "mision");
  EXPECT_EQ(r["xp"], 83);
  EXPECT_EQ(r["level"], 5);
  EXPECT_EQ(r["leveled_up"], true);
  EXPECT_EQ(r["new_logros"], Json::array({"nivel_5"}));
  EXPECT_EQ(hitos(app), "nivel:5 logro:nivel_5 ");

  // From 83 to 283 in one award: levels 6, 7 and 8 give one milestone.
  const Json jump = award(app, "session", "1000");
  // The detail 1000 pays 200. Level 8 runs from 224 to 287, so 283 lies inside it, and the one
  // point of the task that follows does not level up.
  EXPECT_EQ(jump["level"], 8);
  EXPECT_EQ(jump["leveled_up"], true);
  EXPECT_EQ(hitos(app), "nivel:5 logro:nivel_5 nivel:8 ");
  EXPECT_EQ(award(app, "task")["leveled_up"], false);
}

TEST(Award, ThresholdsUnlockOnceInTableOrder) {
  testkit::Backend app;
  // The eighth award reaches 8 points and level 2, which brings a milestone but no achievement;
  // that is why nivel:2 heads the list at the end.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(award(app, "task")["new_logros"], Json::array()) << i;
  EXPECT_EQ(award(app, "task")["new_logros"], Json::array({"tareas_10"}));
  EXPECT_EQ(award(app, "task")["new_logros"], Json::array());
  EXPECT_EQ(stored_setting(app, "gam_logros"), "tareas_10");

  // Counts merged from other devices: several thresholds met at once answer
  // in the table's order; an id already held (here brought by a merge) is
  // neither answered nor written again, and gets no second milestone.
  run_sql(app,
          "UPDATE settings SET value = '{\"otro\":60}' WHERE key = 'gam_c_task';"
          "INSERT INTO settings (key, value) VALUES ('gam_c_mision', '{\"otro\":9}');"
          "UPDATE settings SET value = 'x,tareas_10,misiones_10' WHERE key = 'gam_logros';");
  // Tasks now total 60 and this award lifts the mision count from 9 to 10. Three thresholds are
  // met, two of them already held, so tareas_50 alone is new. It is appended to the list, and the
  // unknown id x stays.
  const Json r = award(app, "mision");
  EXPECT_EQ(r["new_logros"], Json::array({"tareas_50"}));
  EXPECT_EQ(stored_setting(app, "gam_logros"), "x,tareas_10,misiones_10,tareas_50");

  run_sql(app, "DELETE FROM settings WHERE key = 'gam_logros'");
  // Held ids are known from gam_logros alone. With that row gone, the three thresholds count as
  // newly met, and the two tareas ids get a second milestone although hitos still lists their
  // first.
  EXPECT_EQ(award(app, "note")["new_logros"], Json::array({"misiones_10", "tareas_10", "tareas_50"}));
  EXPECT_EQ(hitos(app), "nivel:2 logro:tareas_10 logro:tareas_50 logro:misiones_10 logro:tareas_10 logro:tareas_50 ");
}

TEST(UnlockLogro, OnceWithOnePointAndAMilestone) {
  testkit::Backend app;
  set_xp(app, 7);
  const Answer first = app.call("unlock_logro", {{"id", "tema_nuevo_1"}});
  // The unlock's single point takes 7 to 8, where level 2 starts. The streak stays 0 because
  // unlocking, unlike an award, does not count the day.
  EXPECT_EQ(
      first.json,
      R"({"xp":8,"level":2,"delta":1,"leveled_up":true,"new_logros":["tema_nuevo_1"],"streak":0,"best_streak":0})");
  // The achievement's milestone comes before the level's here, the reverse of award, which records
  // nivel:5 before logro:nivel_5.
  EXPECT_EQ(hitos(app), "logro:tema_nuevo_1 nivel:2 ");
  const Json again = app.ok("unlock_logro", {{"id", "tema_nuevo_1"}});
  EXPECT_EQ(again["delta"], 0);
  EXPECT_EQ(again["xp"], 8);
  EXPECT_EQ(again["new_logros"], Json::array());
  EXPECT_EQ(stored_setting(app, "gam_logros"), "tema_nuevo_1");
  EXPECT_EQ(hitos(app), "logro:tema_nuevo_1 nivel:2 ");
}

TEST(UnlockLogro, CrossingALevelWaitsForTheNextAwardForItsAchievement) {
  testkit::Backend app;
  award(app, "task");  // a streak of 1 to be answered as stored
  set_xp(app, 79);
  const Json r = app.ok("unlock_logro", {{"id", "jardin_zen__primera_nota"}});
  EXPECT_EQ(r["level"], 5);
  EXPECT_EQ(r["leveled_up"], true);
  EXPECT_EQ(r["new_logros"], Json::array({"jardin_zen__primera_nota"}));
  EXPECT_EQ(r["streak"], 1);
  // unlock_logro answers just the id it was given, without the level's own achievement. An award
  // looks at the thresholds even for an unknown kind, so foo picks up nivel_5.
  EXPECT_EQ(award(app, "foo")["new_logros"], Json::array({"nivel_5"}));
  // Nothing but XP, the list and milestones moved.
  EXPECT_EQ(app.ok("get_gamification")["c_task"], 1);
}

TEST(UnlockLogro, AnEmptyIdOrOneWithACommaChangesNothing) {
  testkit::Backend app;
  award(app, "task", "alta");
  // gam_logros joins ids with commas and drops empty pieces when read, so an id with a comma would
  // come back as different ids and an empty one not at all.
  for (const char* id : {"", ",", "a,b", "a,"}) {
    const Json r = app.ok("unlock_logro", {{"id", id}});
    EXPECT_EQ(r["delta"], 0) << id;
    EXPECT_EQ(r["xp"], 3) << id;
    EXPECT_EQ(r["new_logros"], Json::array()) << id;
  }
  EXPECT_TRUE(stored_setting(app, "gam_logros").is_null());
  EXPECT_EQ(hitos(app), "");
  // Ids are taken exactly as sent: a blank one is an id of its own.
  EXPECT_EQ(app.ok("unlock_logro", {{"id", " a"}})["delta"], 1);
  EXPECT_EQ(app.ok("unlock_logro", {{"id", "a"}})["delta"], 1);
}

TEST(GamificationState, EmptyThenTotalsOfEveryDevice) {
  testkit::Backend app;
  const Answer empty = app.call("get_gamification");
  EXPECT_EQ(empty.json, R"({"xp":0,"level":1,"level_xp":0,"next_level_xp":8,"streak":0,"best_streak":0,"logros":[],)"
                        R"("c_task":0,"c_session":0,"c_mision":0,"c_event":0,"c_note":0,"c_animo":0})");
  // A new database already has a gam_xp row, so that one is updated while the other keys are
  // inserted. The total of 50 falls in level 4, which runs from 48 to 79.
  run_sql(app,
          "UPDATE settings SET value = '{\"a\":20,\"b\":30}' WHERE key = 'gam_xp';"
          "INSERT INTO settings (key, value) VALUES ('gam_c_event', '12'), ('gam_c_animo', '{\"a\":-2}'),"
          " ('gam_c_note', 'roto'), ('gam_streak', '4'), ('gam_best_streak', '9'), ('gam_logros', 'x,,y');");
  const Json s = app.ok("get_gamification");
  EXPECT_EQ(s["xp"], 50);
  EXPECT_EQ(s["level"], 4);
  EXPECT_EQ(s["level_xp"], 48);
  EXPECT_EQ(s["next_level_xp"], 80);
  EXPECT_EQ(s["streak"], 4);
  EXPECT_EQ(s["best_streak"], 9);
  EXPECT_EQ(s["logros"], Json::array({"x", "y"}));
  EXPECT_EQ(s["c_event"], 12);  // older data's plain count, as "legacy"
  EXPECT_EQ(s["c_animo"], -2);
  EXPECT_EQ(s["c_note"], 0);
}

TEST(Hitos, ListedByTimeWithEveryField) {
  testkit::Backend app;
  EXPECT_EQ(app.call("list_hitos").json, "[]");
  run_sql(app,
          "INSERT INTO hitos (kind, ref, ts) VALUES ('logro', 'b', '2026-02-01 10:00:00'),"
          " ('nivel', '3', '2026-01-01 09:00:00'), ('logro', 'a', '2026-02-01 10:00:00')");
  // Ref b comes before a: rows with the same time keep the order they were inserted in.
  EXPECT_EQ(app.call("list_hitos").json, R"([{"kind":"nivel","ref":"3","ts":"2026-01-01 09:00:00"},)"
                                         R"({"kind":"logro","ref":"b","ts":"2026-02-01 10:00:00"},)"
                                         R"({"kind":"logro","ref":"a","ts":"2026-02-01 10:00:00"}])");
  // X'35' is a blob literal, which SQLite does not convert to text on storing. One such row fails
  // the whole listing instead of being left out.
  run_sql(app, "INSERT INTO hitos (kind, ref, ts) VALUES ('logro', 'c', X'35')");
  EXPECT_EQ(app.err("list_hitos"), "Invalid column type Blob at index: 2, name: ts");
}

TEST(Gamification, APoisonedLockChangesNothing) {
  testkit::Backend app;
  app.poison_database();
  for (const char* name :
       {"award", "unlock_logro", "get_gamification", "list_hitos", "reset_progreso", "reset_historia"}) {
    EXPECT_EQ(app.err(name, {{"kind", "task"}, {"id", "x"}, {"temaId", "x"}}), kPoisonedLockText) << name;
  }
}

}  // namespace
