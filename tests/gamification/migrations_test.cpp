// The start-up migrations on older data, and the two resets.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "gamification/commands.h"
#include "gamification/counter_maps.h"
#include "testkit/testkit.h"

using namespace nuvel;
using testkit::query_value;
using testkit::run_sql;
using testkit::stored_setting;

namespace {

// The expected text comes from the real map writer, so the comparisons below are exact on the
// stored string and not only on the number inside it.
std::string own_map(testkit::Backend& app, std::int64_t n) {
  return gamification::write_counter_map({{app.state().device_id, n}});
}

// Constructing the backend already runs the start-up migrations, so the test only reads what they
// left.
TEST(Migrations, AFreshDatabaseGetsZeroXpAndBothMarkers) {
  testkit::Backend app;
  EXPECT_EQ(stored_setting(app, "gam_xp"), "0");
  EXPECT_EQ(stored_setting(app, "gam_xp_v2"), "1");
  EXPECT_EQ(stored_setting(app, "gam_contadores_v3"), "1");
  // In LIKE a bare underscore matches one character of any kind. Without the escapes the pattern
  // would also match gam_contadores_v3, with its "o" standing for the second underscore, and the
  // count would be 1.
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM settings WHERE key LIKE 'gam\\_c\\_%' ESCAPE '\\'"), 0);
}

TEST(Migrations, OlderDataBecomesThisDevicesMapsAtStartUpInOrder) {
  testkit::TempDir dir;
  const auto data = dir.path() / "data";
  {
    // The inner scope closes this first backend before the same folder is opened again. It is
    // needed to create the tables.
    testkit::Backend before(data);
    // Deleting the two marker rows is what makes this database count as older data, since the next
    // start migrates only where they are absent.
    run_sql(before,
            "DELETE FROM settings WHERE key IN ('gam_xp_v2', 'gam_contadores_v3');"
            "UPDATE settings SET value = '5' WHERE key = 'gam_xp';"
            "INSERT INTO settings (key, value) VALUES ('gam_c_task', '7'), ('gam_c_note', '0'),"
            " ('gam_c_event', '-2'), ('gam_c_session', '{\"otro\":3}'), ('gam_c_mision', 'roto');");
  }
  testkit::Backend app(data);
  // Rescaled first (5 -> 8), then owned by this device.
  EXPECT_EQ(stored_setting(app, "gam_xp"), own_map(app, 8));
  // Of the plain counts, 7 and -2 become maps while 0 stays as it is. A value that is already a
  // map, or is no number at all, is left untouched.
  EXPECT_EQ(stored_setting(app, "gam_c_task"), own_map(app, 7));
  EXPECT_EQ(stored_setting(app, "gam_c_event"), own_map(app, -2));
  EXPECT_EQ(stored_setting(app, "gam_c_note"), "0");
  EXPECT_EQ(stored_setting(app, "gam_c_session"), "{\"otro\":3}");
  EXPECT_EQ(stored_setting(app, "gam_c_mision"), "roto");
  EXPECT_EQ(app.ok("get_gamification")["xp"], 8);

  // The markers hold: a later start leaves even a plain count alone.
  run_sql(app, "UPDATE settings SET value = '5' WHERE key = 'gam_xp'");
  // If the rescale ran again, this 5 would turn into 8 and then into a map.
  testkit::Backend again(data);
  EXPECT_EQ(stored_setting(again, "gam_xp"), "5");
}

// The expected numbers fit (n * 8 + 4) / 5 in integer division that drops the fraction: 2 gives 20
// / 5 = 4, 3 gives 28 / 5 = 5, and -5 gives -36 / 5 = -7. The largest 64-bit value stays where it
// is instead of overflowing.
TEST(Migrations, RescaleIsEightFifthsRoundedOnPlainCountsOnly) {
  testkit::Backend app;
  Database& db = app.db();
  struct Case {
    Json before;  // null: no row
    Json after;
  } cases[] = {
      {"1", "2"},
      {"2", "4"},
      {"3", "5"},
      {"5", "8"},
      {"10", "16"},
      {"100", "160"},
      {"-5", "-7"},
      {"+10", "16"},
      {nullptr, "0"},
      {"9223372036854775807", "9223372036854775807"},
      // A per-device map is already on the current curve: reading it as 0
      // would wipe every device's XP. Unreadable text is left as well.
      {"{\"a\":5,\"b\":10}", "{\"a\":5,\"b\":10}"},
      {"abc", "abc"},
      {" 5", " 5"},
  };
  for (const auto& c : cases) {
    // Both rows must go before each case: a marker left by the previous one would stop the
    // migration, and a missing gam_xp row is a case of its own.
    run_sql(app, "DELETE FROM settings WHERE key IN ('gam_xp', 'gam_xp_v2')");
    if (!c.before.is_null()) {
      ASSERT_TRUE(db.execute("INSERT INTO settings (key, value) VALUES ('gam_xp', ?1)", c.before.get<std::string>()));
    }
    gamification::migrate_xp_v2(db);
    EXPECT_EQ(stored_setting(app, "gam_xp"), c.after) << c.before;
    // The marker is written even when the value was left alone, so unreadable text is not tried
    // again.
    EXPECT_EQ(stored_setting(app, "gam_xp_v2"), "1") << c.before;
    // The second call must change nothing; without the marker check 5 would go to 8 and then to
    // 13.
    gamification::migrate_xp_v2(db);
    EXPECT_EQ(stored_setting(app, "gam_xp"), c.after) << "twice: " << c.before;
  }
}

TEST(Migrations, AMarkerWithAnyValueMeansDone) {
  testkit::Backend app;
  Database& db = app.db();
  run_sql(app,
          "UPDATE settings SET value = '' WHERE key IN ('gam_xp_v2', 'gam_contadores_v3');"
          "UPDATE settings SET value = '5' WHERE key = 'gam_xp';");
  // A rescale would make the 5 an 8, and the counter step would turn it into a map owned by "dev".
  // An unchanged 5 shows that both calls stopped at their markers.
  gamification::migrate_xp_v2(db);
  gamification::migrate_counters_v3(db, "dev");
  EXPECT_EQ(stored_setting(app, "gam_xp"), "5");
}

TEST(Resets, ProgresoDeletesAllProgressAndKeepsMarkersAndData) {
  testkit::Backend app;
  app.ok("add_task", {{"text", "t"}});
  app.ok("add_note", {{"text", "n"}});
  for (const char* kind : {"task", "mision", "session", "event", "note", "animo"})
    app.ok("award", {{"kind", kind}, {"detail", "25"}});
  app.ok("unlock_logro", {{"id", "x"}});
  // These rows cover the per-story progress keys, next to two theme settings that the reset has to
  // keep.
  run_sql(app,
          "INSERT INTO settings (key, value) VALUES ('viaje_pasos_montana', '3'), ('viaje_pasos_migrado', '1'),"
          " ('viaje_caminos_montana', '[]'), ('nivel_base_jardin_zen', '2'), ('logros_base_a', ''),"
          " ('contadores_base_a', '{}'), ('tema', 'montana'), ('tema_var_montana_cielo', 'noche')");
  EXPECT_TRUE(app.ok("reset_progreso").is_null());

  // The inner query sorts the keys before they are joined. Comparing the whole list means that one
  // progress key left behind fails the test.
  EXPECT_EQ(query_value(app.db(), "SELECT group_concat(key, ',') FROM (SELECT key FROM settings ORDER BY key)"),
            "gam_contadores_v3,gam_xp_v2,history_protection,respaldo_local_ultimo_dia,tema,tema_var_montana_cielo");
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM hitos"), 0);
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tasks"), 1);
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM journal"), 1);
  // Each deleted row leaves a tombstone, so the reset travels with a sync.
  EXPECT_EQ(query_value(app.db(),
                        "SELECT count(*) FROM tombstones WHERE tabla = 'settings' AND uuid IN "
                        "('gam_xp', 'gam_logros', 'gam_active_day', 'viaje_pasos_migrado')"),
            4);

  // The answer is 3 in total, so no XP from the six earlier awards survived, and the streak starts
  // over at 1.
  const Json next = app.ok("award", {{"kind", "task"}, {"detail", "alta"}});
  EXPECT_EQ(next["xp"], 3);
  EXPECT_EQ(next["streak"], 1);
  EXPECT_EQ(next["best_streak"], 1);
}

TEST(Resets, ProgresoStopsAtTheFirstFailingDelete) {
  testkit::Backend app;
  app.ok("award", {{"kind", "task"}});
  app.ok("unlock_logro", {{"id", "x"}});
  // The trigger makes a single delete fail partway through the reset. ABORT undoes only that
  // statement, so the deletes before it remain in effect.
  run_sql(app,
          "CREATE TRIGGER keep_logros BEFORE DELETE ON settings WHEN old.key = 'gam_logros' "
          "BEGIN SELECT RAISE(ABORT, 'no se borra'); END;");
  EXPECT_EQ(app.err("reset_progreso"), "no se borra");
  EXPECT_TRUE(stored_setting(app, "gam_xp").is_null());  // deleted before the failure
  EXPECT_EQ(stored_setting(app, "gam_logros"), "x");
  EXPECT_FALSE(stored_setting(app, "gam_c_task").is_null());  // after it: not reached
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM hitos"), 1);
}

TEST(Resets, HistoriaDeletesOneStorysKeysExactly) {
  testkit::Backend app;
  // The rows for montana2 and the bare prefixes catch a reset that matches by prefix, where only
  // the prefix followed by the exact id may go.
  run_sql(app,
          "INSERT INTO settings (key, value) VALUES ('viaje_pasos_montana', '3'), ('viaje_caminos_montana', '[]'),"
          " ('nivel_base_montana', '2'), ('logros_base_montana', 'a'), ('contadores_base_montana', '{}'),"
          " ('viaje_pasos_montana2', '1'), ('viaje_pasos_jardin_zen', '4'), ('viaje_pasos_', 'bare'),"
          " ('nivel_base_', 'bare'), ('tema_var_montana_cielo', 'x')");
  app.ok("award", {{"kind", "task"}});
  EXPECT_TRUE(app.ok("reset_historia", {{"temaId", "montana"}}).is_null());
  EXPECT_EQ(query_value(app.db(),
                        "SELECT group_concat(key, ',') FROM (SELECT key FROM settings WHERE key LIKE "
                        "'viaje%' OR key LIKE '%base%' OR key LIKE 'tema%' ORDER BY key)"),
            "nivel_base_,tema_var_montana_cielo,viaje_pasos_,viaje_pasos_jardin_zen,viaje_pasos_montana2");
  // The award's XP is still there, because a story reset does not touch the general progress.
  EXPECT_EQ(app.ok("get_gamification")["xp"], 1);

  // With an empty id the keys to delete are the bare prefixes themselves, so just those rows go
  // and the other stories' keys stay.
  app.ok("reset_historia", {{"temaId", ""}});
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM settings WHERE key IN ('viaje_pasos_', 'nivel_base_')"), 0);
  // A story id is a value, never SQL.
  app.ok("reset_historia", {{"temaId", "x' OR '1'='1"}});
  // Had the id been pasted into the statement, its OR clause would be true for every row and this
  // one would be gone.
  EXPECT_EQ(stored_setting(app, "viaje_pasos_jardin_zen"), "4");
}

}  // namespace
