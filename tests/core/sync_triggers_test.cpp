// The sync triggers: every insert carries a version-4 uuid and `updated_at`,
// every update a fresh `updated_at` unless the writer set it, every delete a
// tombstone; first on the tables themselves, then as each planning command's
// writes reach them.
#include <gtest/gtest.h>

#include <regex>

#include "core/schema.h"
#include "schema_checks.h"
#include "testkit/testkit.h"

using namespace nuvel;
using namespace schema_checks;
using testkit::query_value;

// Covers the four combinations of given and missing uuid and time, since the insert trigger treats
// them differently.
TEST(SyncTriggers, InsertStampsWhatIsMissing) {
  auto db = fresh_schema();
  exec(*db, "INSERT INTO routines (nombre, hora, uuid) VALUES ('given uuid', '08:00', 'u-1')");
  EXPECT_EQ(query_value(*db, "SELECT uuid FROM routines WHERE nombre='given uuid'"), "u-1");
  EXPECT_TRUE(is_recent(*db, query_value(*db, "SELECT updated_at FROM routines WHERE nombre='given uuid'")));

  exec(*db, "INSERT INTO routines (nombre, hora) VALUES ('neither', '08:00')");
  auto fresh = query_value(*db, "SELECT uuid FROM routines WHERE nombre='neither'").get<std::string>();
  EXPECT_TRUE(std::regex_match(fresh, kUuidV4)) << fresh;

  // With both given there is nothing to fill in, so the row keeps the writer's time, as a row
  // copied from another device needs.
  exec(*db,
       "INSERT INTO routines (nombre, hora, uuid, updated_at) VALUES ('both', '08:00', 'u-2', '2020-01-01 00:00:00')");
  EXPECT_EQ(query_value(*db, "SELECT updated_at FROM routines WHERE uuid='u-2'"), "2020-01-01 00:00:00");

  // A given time without a uuid ends as now: the trigger's own update fires the update trigger.
  exec(*db, "INSERT INTO routines (nombre, hora, updated_at) VALUES ('time only', '08:00', '2020-01-01 00:00:00')");
  EXPECT_TRUE(is_recent(*db, query_value(*db, "SELECT updated_at FROM routines WHERE nombre='time only'")));
}

TEST(SyncTriggers, UpdateStampsUnlessTheWriterSetTheTime) {
  auto db = fresh_schema();
  exec(*db, "INSERT INTO horarios (nombre, uuid, updated_at) VALUES ('h', 'h-1', '2020-01-01 00:00:00')");
  // The name is set to the value it already has: SQLite fires update triggers for every row an
  // UPDATE touches, changed or not.
  exec(*db, "UPDATE horarios SET nombre = 'h' WHERE uuid = 'h-1'");
  EXPECT_TRUE(is_recent(*db, query_value(*db, "SELECT updated_at FROM horarios")));
  // An explicit time wins over the trigger's stamp, even one that lies in the past. The backdating
  // in the tests below depends on this.
  exec(*db, "UPDATE horarios SET nombre = 'x', updated_at = '2021-05-05 05:05:05' WHERE uuid = 'h-1'");
  EXPECT_EQ(query_value(*db, "SELECT updated_at FROM horarios"), "2021-05-05 05:05:05");

  // Writing the same settings value again still moves its time.
  exec(*db, "UPDATE settings SET updated_at = '2020-01-01 00:00:00' WHERE key='history_protection'");
  // The key was seeded by the schema, so the insert conflicts and takes the DO UPDATE path, which
  // fires the update trigger.
  exec(*db,
       "INSERT INTO settings (key, value) VALUES ('history_protection', '3') ON CONFLICT(key) DO UPDATE SET value = "
       "'3'");
  EXPECT_TRUE(is_recent(*db, query_value(*db, "SELECT updated_at FROM settings WHERE key='history_protection'")));
}

TEST(SyncTriggers, SessionsTakeTheTaskUuid) {
  auto db = fresh_schema();
  exec(*db, "INSERT INTO tasks (text, uuid) VALUES ('t', 'task-uuid')");
  auto id = query_value(*db, "SELECT id FROM tasks").get<std::int64_t>();
  for (const std::string table : {"focus_sessions", "tramos_trabajo"}) {
    exec(*db, "INSERT INTO " + table + " (task_id, minutes) VALUES (" + std::to_string(id) + ", 5)");
    // No task has id 999. The row is still accepted and gets a uuid of its own, but its task_uuid
    // stays NULL.
    exec(*db, "INSERT INTO " + table + " (task_id, minutes) VALUES (999, 5)");
    EXPECT_EQ(query_value(*db, "SELECT task_uuid FROM " + table + " WHERE task_id = " + std::to_string(id)),
              "task-uuid");
    EXPECT_TRUE(query_value(*db, "SELECT task_uuid FROM " + table + " WHERE task_id = 999").is_null());
    EXPECT_EQ(query_value(*db, "SELECT count(*) FROM " + table + " WHERE uuid IS NOT NULL"), 2);
  }
}

// A tombstone is identified by table and uuid. Deleting the same identity twice must renew the one
// there, neither adding a second nor failing on it.
TEST(SyncTriggers, DeletesLeaveOneTombstonePerIdentity) {
  auto db = fresh_schema();
  exec(*db, "INSERT INTO journal (kind, text, uuid) VALUES ('note', 'n', 'j-1')");
  exec(*db, "DELETE FROM journal WHERE uuid = 'j-1'");
  // Backdated so that the second delete's renewal of the time can be seen.
  exec(*db, "UPDATE tombstones SET borrado_at = '2000-01-01 00:00:00'");
  exec(*db, "INSERT INTO journal (kind, text, uuid) VALUES ('note', 'n', 'j-1')");
  exec(*db, "DELETE FROM journal WHERE uuid = 'j-1'");
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM tombstones WHERE tabla='journal' AND uuid='j-1'"), 1);
  EXPECT_TRUE(is_recent(*db, query_value(*db, "SELECT borrado_at FROM tombstones WHERE uuid='j-1'")));

  // A row without uuid leaves nothing; a setting always leaves one under its key.
  exec(*db, "INSERT INTO routines (nombre, hora) VALUES ('r', '08:00')");
  // The insert trigger has just given the row a uuid, so it has to be cleared by hand; the update
  // trigger does not put one back.
  exec(*db, "UPDATE routines SET uuid = NULL");
  exec(*db, "DELETE FROM routines");
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM tombstones WHERE tabla='routines'"), 0);
  // Settings have no uuid column; the key fills that place in the tombstone.
  exec(*db, "DELETE FROM settings WHERE key='history_protection'");
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM tombstones WHERE tabla='settings' AND uuid='history_protection'"),
            1);

  // The next start seeds the deleted setting again and keeps the tombstone.
  ASSERT_TRUE(init_schema(*db).ok());
  EXPECT_EQ(query_value(*db, "SELECT value FROM settings WHERE key='history_protection'"), "3");
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM tombstones WHERE tabla='settings'"), 1);
}

// The insert trigger fills a missing uuid but accepts an empty one as given. init_schema treats
// the empty one as missing, and filling it is an update that moves the row's time from 2020 to
// now.
TEST(SyncTriggers, EmptyUuidIsReplacedAtTheNextStart) {
  auto db = fresh_schema();
  exec(*db, "INSERT INTO horarios (nombre, uuid, updated_at) VALUES ('h', '', '2020-01-01 00:00:00')");
  EXPECT_EQ(query_value(*db, "SELECT uuid FROM horarios"), "");
  ASSERT_TRUE(init_schema(*db).ok());
  EXPECT_TRUE(std::regex_match(query_value(*db, "SELECT uuid FROM horarios").get<std::string>(), kUuidV4));
  EXPECT_TRUE(is_recent(*db, query_value(*db, "SELECT updated_at FROM horarios")));
}

TEST(SyncTriggers, MilestonesAreNeverStampedOrTombstoned) {
  auto db = fresh_schema();
  // Nothing else is deleted in this fresh file, so the total count of tombstones is enough to show
  // that hitos leaves none.
  exec(*db, "INSERT INTO hitos (kind, ref) VALUES ('nivel', '2'); DELETE FROM hitos;");
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM tombstones"), 0);
}

namespace {

// Looks at the row with the highest id, so it has to be called right after the insert it checks,
// before another one in the same table.
void expect_synced_insert(testkit::Backend& app, const std::string& table) {
  const std::string uuid = query_value(app.db(), "SELECT uuid FROM " + table + " ORDER BY id DESC LIMIT 1");
  EXPECT_TRUE(std::regex_match(uuid, kUuidV4)) << table << ": " << uuid;
  // Sessions and work stretches are left out because they are not stamped with a time:
  // focus_sessions, for one, has no updated_at column to ask for.
  if (table != "focus_sessions" && table != "tramos_trabajo") {
    EXPECT_EQ(query_value(app.db(), "SELECT updated_at IS NOT NULL FROM " + table + " ORDER BY id DESC LIMIT 1"), 1)
        << table;
  }
}

// Runs a command on row 1 of `table` after backdating its `updated_at`, and
// checks that the row was stamped anew.
void expect_stamped(testkit::Backend& app, const std::string& table, const std::string& command, const Json& args) {
  // Setting the time explicitly gets past the update trigger, so the row really holds the old time
  // when the command runs. Without this, a command in the same second as the insert could leave an
  // equal stamp.
  testkit::run_sql(app, "UPDATE " + table + " SET updated_at = '2000-01-01 00:00:00' WHERE id = 1");
  app.ok(command, args);
  EXPECT_NE(query_value(app.db(), "SELECT updated_at FROM " + table + " WHERE id = 1"), "2000-01-01 00:00:00")
      << command;
}

// Deletes row 1 through the command, so it has to come after the checks that still need that row.
void expect_tombstone(testkit::Backend& app, const std::string& table, const std::string& command) {
  // Read before the command runs, as afterwards the uuid survives only in the tombstone.
  const Json uuid = query_value(app.db(), "SELECT uuid FROM " + table + " WHERE id = 1");
  app.ok(command, {{"id", 1}});
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM " + table + " WHERE id = 1"), 0) << command;
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tombstones WHERE tabla = '" + table + "' AND uuid = '" +
                                      uuid.get<std::string>() + "'"),
            1)
      << command;
}

}  // namespace

TEST(SyncTriggers, TaskWritesAreStampedAndDeletesLeaveTombstones) {
  testkit::Backend app;
  app.ok("add_task", {{"text", "uno"}});
  // The second task is there to show that two inserts get different uuids; the updates below are
  // checked on the first.
  app.ok("add_task", {{"text", "dos"}});
  expect_synced_insert(app, "tasks");
  EXPECT_NE(query_value(app.db(), "SELECT uuid FROM tasks WHERE id = 1"),
            query_value(app.db(), "SELECT uuid FROM tasks WHERE id = 2"));
  // The commands run in this order on the same task, so later ones meet the state earlier ones
  // left: undefer_task follows defer_task, and clear_vuro, which takes no id, follows set_vuro. A
  // new command that writes to tasks belongs in this list.
  const std::pair<const char*, Json> updates[] = {
      {"update_task", {{"id", 1}, {"text", "x"}, {"esfuerzo", "baja"}, {"duracionEst", 5}}},
      {"set_esfuerzo", {{"id", 1}, {"esfuerzo", "alta"}}},
      {"set_priority", {{"id", 1}, {"value", true}}},
      {"set_ambito", {{"kind", "task"}, {"id", 1}, {"ambito", "Casa"}}},
      {"set_intencion", {{"id", 1}, {"intencion", "hoy"}}},
      {"set_first_step", {{"id", 1}, {"step", "abrir"}}},
      {"defer_task", {{"id", 1}}},
      {"undefer_task", {{"id", 1}}},
      {"defer_all_tasks", Json::object()},
      {"set_vuro", {{"id", 1}}},
      {"clear_vuro", Json::object()},
      {"set_done", {{"id", 1}, {"done", true}}},
      {"record_actual_time", {{"id", 1}, {"minutes", 10}}},
  };
  for (const auto& [command, args] : updates) expect_stamped(app, "tasks", command, args);
  expect_tombstone(app, "tasks", "delete_task");
}

TEST(SyncTriggers, SessionsAndStretchesCarryTheirTasksUuid) {
  testkit::Backend app;
  app.ok("add_task", {{"text", "uno"}});
  app.ok("record_session", {{"taskId", 1}, {"minutes", 25}});
  expect_synced_insert(app, "focus_sessions");
  app.ok("record_tramo_trabajo", {{"taskId", 1}, {"minutes", 5}});
  expect_synced_insert(app, "tramos_trabajo");
  // There is one task, one session and one stretch, so the join yields 1 if both carry the task's
  // uuid and 0 if either has another or NULL.
  EXPECT_EQ(query_value(app.db(),
                        "SELECT count(*) FROM tasks t, focus_sessions s, tramos_trabajo w "
                        "WHERE s.task_uuid = t.uuid AND w.task_uuid = t.uuid"),
            1);
}

TEST(SyncTriggers, RoutineScheduleAndJournalWrites) {
  testkit::Backend app;
  // One object serves adding, updating and toggling, so it holds the fields of all three. Its id
  // of 1 is right because the first row of a fresh database gets that id.
  const Json routine = {
      {"id", 1},     {"nombre", "Yoga"}, {"hora", "07:00"}, {"dias", "diario"},     {"avisoMinAntes", 5},
      {"fecha", ""}, {"cadaMeses", 0},   {"cadaDias", 0},   {"soloHabiles", false}, {"activa", false}};
  app.ok("add_routine", routine);
  expect_synced_insert(app, "routines");
  expect_stamped(app, "routines", "update_routine", routine);
  expect_stamped(app, "routines", "toggle_routine", routine);
  expect_tombstone(app, "routines", "delete_routine");

  const Json horario = {{"id", 1}, {"nombre", "Casa"}, {"dias", "{}"}, {"color", "#ffffff"}};
  app.ok("add_horario", horario);
  expect_synced_insert(app, "horarios");
  expect_stamped(app, "horarios", "update_horario", horario);
  expect_tombstone(app, "horarios", "delete_horario");

  app.ok("add_note", {{"text", "nota"}});
  expect_synced_insert(app, "journal");
  app.ok("add_mood", {{"nivel", "baja"}});
  expect_synced_insert(app, "journal");
  // The note was added first and has id 1, while the mood is row 2 of the same table, so the
  // change has to reach the note.
  expect_stamped(app, "journal", "set_ambito", {{"kind", "note"}, {"id", 1}, {"ambito", "Casa"}});
}
