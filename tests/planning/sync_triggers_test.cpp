// Every planning write leaves what synchronisation needs: a version-4 uuid
// and `updated_at` on inserts, a fresh `updated_at` on updates, a tombstone
// on deletes.
#include <gtest/gtest.h>

#include <regex>

#include "test_util.h"
#include "testkit/testkit.h"

using namespace nuvel;
using planning_test::sql;
using testkit::query_value;

namespace {

// The fixed 4 is the version digit, and the 8, 9, a or b opening the fourth group is the variant.
// Only lower case is accepted.
const std::regex kUuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// Looks at the row with the highest id, so it must be called right after the insert it checks and
// before another one in the same table.
void expect_synced_insert(testkit::Backend& app, const std::string& table) {
  const std::string uuid = query_value(app.db(), "SELECT uuid FROM " + table + " ORDER BY id DESC LIMIT 1");
  EXPECT_TRUE(std::regex_match(uuid, kUuidV4)) << table << ": " << uuid;
  // Sessions and work stretches are checked for their uuid alone.
  if (table != "focus_sessions" && table != "tramos_trabajo") {
    EXPECT_EQ(query_value(app.db(), "SELECT updated_at IS NOT NULL FROM " + table + " ORDER BY id DESC LIMIT 1"), 1)
        << table;
  }
}

// Runs a command on row 1 of `table` after backdating its `updated_at`, and
// checks that the row was stamped anew.
void expect_stamped(testkit::Backend& app, const std::string& table, const std::string& command, const Json& args) {
  // A fixed old date lets the check see a new stamp without waiting for the clock to reach the
  // next second.
  sql(app, "UPDATE " + table + " SET updated_at = '2000-01-01 00:00:00' WHERE id = 1");
  app.ok(command, args);
  EXPECT_NE(query_value(app.db(), "SELECT updated_at FROM " + table + " WHERE id = 1"), "2000-01-01 00:00:00")
      << command;
}

// Requires exactly one tombstone under the table's name and the row's uuid, so both a missing and
// a doubled one fail.
void expect_tombstone(testkit::Backend& app, const std::string& table, const std::string& command) {
  // The uuid has to be read before the command runs, since it goes away with the row.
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
  app.ok("add_task", {{"text", "dos"}});
  expect_synced_insert(app, "tasks");
  // The pattern alone would also accept one constant uuid given to every row.
  EXPECT_NE(query_value(app.db(), "SELECT uuid FROM tasks WHERE id = 1"),
            query_value(app.db(), "SELECT uuid FROM tasks WHERE id = 2"));
  // The commands run in this order on the same task: undefer_task needs the defer_task before it,
  // and clear_vuro the set_vuro. The two with empty arguments name no task, yet row 1 must still
  // be stamped.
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
  // Deletion comes last, because every command above works on row 1.
  expect_tombstone(app, "tasks", "delete_task");
}

TEST(SyncTriggers, SessionsAndStretchesCarryTheirTasksUuid) {
  testkit::Backend app;
  app.ok("add_task", {{"text", "uno"}});
  app.ok("record_session", {{"taskId", 1}, {"minutes", 25}});
  expect_synced_insert(app, "focus_sessions");
  app.ok("record_tramo_trabajo", {{"taskId", 1}, {"minutes", 5}});
  expect_synced_insert(app, "tramos_trabajo");
  // With one task, one session and one stretch, the join gives 1 only if both carry the task's
  // uuid; a missing or different one in either makes it 0.
  EXPECT_EQ(query_value(app.db(),
                        "SELECT count(*) FROM tasks t, focus_sessions s, tramos_trabajo w "
                        "WHERE s.task_uuid = t.uuid AND w.task_uuid = t.uuid"),
            1);
}

TEST(SyncTriggers, RoutineScheduleAndJournalWrites) {
  testkit::Backend app;
  // One object serves all the commands, and its id matches the first row of a fresh table. The
  // update therefore writes back the values already stored, and must still renew the stamp.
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
  // The kind chooses the table: "note" leads to the journal, where the note is row 1 and the mood
  // row 2, while "task" in the first test leads to tasks.
  expect_stamped(app, "journal", "set_ambito", {{"kind", "note"}, {"id", 1}, {"ambito", "Casa"}});
}
