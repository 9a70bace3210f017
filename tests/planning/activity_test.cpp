// The activity chronicle and the deletions of history protection. The order
// across local and UTC times under a moved clock is in local_date_test.py.
#include <gtest/gtest.h>

#include <map>

#include "test_util.h"
#include "testkit/testkit.h"

using namespace nuvel;
using planning_test::poison;
using planning_test::sql;
using testkit::query_value;

namespace {

std::string local(testkit::Backend& app, const std::string& utc) {
  return query_value(app.db(), "SELECT datetime('" + utc + "','localtime')").get<std::string>();
}

}  // namespace

TEST(ListActivity, GathersEveryKindNewestFirstWithItsOwnFields) {
  testkit::Backend app;
  EXPECT_EQ(app.call("list_activity").json, "[]");
  sql(app, R"(
    INSERT INTO tasks (id, text, done, es_vuro, esfuerzo, ambito, created, done_at) VALUES
      (1, 'hecha', 1, 1, 'alta', 'Trabajo', '2025-01-01 08:00:00', '2025-03-01 12:00:00'),
      (2, 'antigua', 1, 0, 'baja', NULL, '2025-02-01 08:00:00', NULL),
      (3, 'abierta', 0, 0, 'media', 'Casa', '2025-02-20 08:00:00', NULL);
    INSERT INTO journal (id, kind, text, ambito, created) VALUES
      (1, 'note', 'una "nota"', NULL, '2025-03-02 09:00:00'),
      (2, 'animo', 'bien', 'Casa', '2025-03-03 09:00:00'),
      (3, 'event', 'Yoga', NULL, '2025-01-15 07:00:00');
    INSERT INTO focus_sessions (id, task_id, minutes, created) VALUES
      (1, 3, 25, '2025-02-21 10:00:00'), (2, 99, 15, '2025-02-22 10:00:00');
    INSERT INTO tramos_trabajo (id, task_id, minutes, created) VALUES (1, 1, 7, '2025-02-10 10:00:00');
  )");
  const std::string session_ts = local(app, "2025-02-21 10:00:00");
  const std::string stretch_ts = local(app, "2025-02-10 10:00:00");
  const std::string old_ts = local(app, "2025-02-01 08:00:00");
  // The open task and the session of a task that no longer exists stay out.
  EXPECT_EQ(app.call("list_activity").json,
            std::string("[") +
                R"({"kind":"animo","id":2,"text":"bien","ts":"2025-03-03 09:00:00","es_vuro":false,"esfuerzo":"",)"
                R"("ambito":"Casa","minutes":null},)"
                R"({"kind":"note","id":1,"text":"una \"nota\"","ts":"2025-03-02 09:00:00","es_vuro":false,)"
                R"("esfuerzo":"","ambito":null,"minutes":null},)"
                R"({"kind":"task","id":1,"text":"hecha","ts":"2025-03-01 12:00:00","es_vuro":true,)"
                R"("esfuerzo":"alta","ambito":"Trabajo","minutes":null},)"
                R"({"kind":"session","id":1,"text":"abierta","ts":")" +
                session_ts +
                R"(","es_vuro":false,"esfuerzo":"","ambito":"Casa","minutes":25},)"
                R"({"kind":"trabajo","id":1,"text":"hecha","ts":")" +
                stretch_ts +
                R"(","es_vuro":false,"esfuerzo":"","ambito":"Trabajo","minutes":7},)"
                R"({"kind":"task","id":2,"text":"antigua","ts":")" +
                old_ts +
                R"(","es_vuro":false,"esfuerzo":"baja","ambito":null,"minutes":null},)"
                R"({"kind":"event","id":3,"text":"Yoga","ts":"2025-01-15 07:00:00","es_vuro":false,)"
                R"("esfuerzo":"","ambito":null,"minutes":null}])");

  // One unreadable row fails the whole list.
  sql(app, "UPDATE journal SET text = x'00' WHERE id = 3");
  EXPECT_EQ(app.err("list_activity"), "Invalid column type Blob at index: 2, name: text");
}

// Times merged from elsewhere need not be dates: such a row is listed with
// its time as stored, as the task list shows it, instead of failing the list.
TEST(ListActivity, ATimeThatIsNotADateIsListedAsStored) {
  testkit::Backend app;
  sql(app, R"(
    INSERT INTO tasks (id, text, done, created, done_at) VALUES
      (1, 'sin fecha', 1, 'ayer', NULL), (2, 'con fecha', 1, '2025-01-01 08:00:00', '2025-01-02 09:00:00');
    INSERT INTO focus_sessions (id, task_id, minutes, created) VALUES (1, 2, 25, 'pronto');
    INSERT INTO tramos_trabajo (id, task_id, minutes, created) VALUES (1, 2, 5, '');
  )");
  const Json list = app.ok("list_activity");
  ASSERT_EQ(list.size(), 4u) << list.dump();
  std::map<std::string, std::string> ts;
  for (const Json& item : list)
    ts[item["kind"].get<std::string>() + ":" + item["text"].get<std::string>()] = item["ts"];
  EXPECT_EQ(ts["task:sin fecha"], "ayer");
  EXPECT_EQ(ts["task:con fecha"], "2025-01-02 09:00:00");
  EXPECT_EQ(ts["session:con fecha"], "pronto");
  EXPECT_EQ(ts["trabajo:con fecha"], "");
  const Json tasks = app.ok("list_tasks");
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[tasks[0]["id"] == 1 ? 0 : 1]["created"], "ayer");
}

// An earlier version stored a peer's cells as they came, so a device may
// hold integer columns with a text or a fraction in them, and every list
// over the table failed. The next start repairs them and the lists read again.
TEST(Lists, ReadAgainAfterTheStartThatRepairsCellsOfTheWrongType) {
  testkit::TempDir dir;
  {
    testkit::Backend app(dir.path());
    sql(app, R"(
      INSERT INTO tasks (id, text, done, uuid) VALUES (1, 'sí', 'yes', 'a'), (2, 'no', 1e30, 'b'), (3, 'bien', 1, 'c');
      INSERT INTO focus_sessions (task_id, minutes, task_uuid) VALUES (1.5, 25, 'c'), (3, 2.5, 'c');
      INSERT INTO routines (nombre, hora, activa, cada_dias) VALUES ('correr', '07:00', 'x', 0.5);
    )");
    EXPECT_EQ(app.err("list_tasks"), "Invalid column type Real at index: 2, name: done");
  }
  testkit::Backend app(dir.path());
  EXPECT_EQ(app.ok("list_tasks").size(), 3u);
  EXPECT_EQ(app.ok("list_activity").size(), 3u);  // the finished task and both of its sessions
  EXPECT_EQ(app.ok("list_routines").size(), 1u);
}

TEST(DeleteActivity, ChoosesTheTableByKindAndAnswersNullWhateverMatched) {
  testkit::Backend app;
  sql(app, R"(
    INSERT INTO tasks (id, text, done) VALUES (1, 't1', 1), (2, 't2', 1);
    INSERT INTO journal (id, kind, text) VALUES (1, 'note', 'j1'), (2, 'animo', 'j2'), (3, 'event', 'j3'),
      (4, 'note', 'j4'), (5, 'note', 'j5');
    INSERT INTO focus_sessions (id, task_id, minutes) VALUES (1, 1, 5), (2, 1, 5);
    INSERT INTO tramos_trabajo (id, task_id, minutes) VALUES (1, 1, 5), (2, 1, 5);
  )");
  struct Case {
    const char* kind;
    int id;
  } cases[] = {{"animo", 2},   {"note", 1}, {"event", 3}, {"otra cosa", 4}, {"session", 2},
               {"trabajo", 1}, {"task", 2}, {"Task", 5},  {"task", 77}};
  for (const auto& c : cases) EXPECT_TRUE(app.ok("delete_activity", {{"kind", c.kind}, {"id", c.id}}).is_null());
  auto ids = [&](const char* table) {
    return query_value(app.db(), std::string("SELECT coalesce(group_concat(id), '') FROM ") + table);
  };
  EXPECT_EQ(ids("tasks"), "1");
  EXPECT_EQ(ids("journal"), "");
  EXPECT_EQ(ids("focus_sessions"), "1");
  EXPECT_EQ(ids("tramos_trabajo"), "2");
  // Each deletion leaves a tombstone for the other devices.
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tombstones"), 8);

  // A "task" entry with a journal row's id deletes the task of that id.
  sql(app, "INSERT INTO journal (id, kind, text) VALUES (1, 'note', 'nota')");
  app.ok("delete_activity", {{"kind", "task"}, {"id", 1}});
  EXPECT_EQ(ids("tasks"), "");
  EXPECT_EQ(ids("journal"), "1");
}

TEST(DeleteOldDone, HistoryProtectionDecidesHowOldAFinishedTaskMustBe) {
  // Finished tasks done about half a month, 2, 4, 7 and 13 months ago, one
  // without a completion time, and an old open task that is never touched.
  const char* fixture = R"(
    DELETE FROM tasks;
    INSERT INTO tasks (text, done, done_at) VALUES
      ('a', 1, datetime('now','localtime','-15 days')),
      ('b', 1, datetime('now','localtime','-2 months','-1 day')),
      ('c', 1, datetime('now','localtime','-4 months','-1 day')),
      ('d', 1, datetime('now','localtime','-7 months','-1 day')),
      ('e', 1, datetime('now','localtime','-13 months','-1 day')),
      ('f', 1, NULL),
      ('open', 0, '2000-01-01 00:00:00');
  )";
  struct Case {
    const char* value;  // nullptr: no row
    std::int64_t deleted;
    const char* left;
  } cases[] = {
      {"off", 6, "open"},        {"always", 0, "a,b,c,d,e,f,open"},
      {"1", 5, "a,open"},        {"0", 5, "a,open"},
      {"-5", 5, "a,open"},       {"3", 4, "a,b,open"},
      {nullptr, 4, "a,b,open"},  {"", 4, "a,b,open"},
      {" 3", 4, "a,b,open"},     {"6 ", 4, "a,b,open"},
      {"abc", 4, "a,b,open"},    {"99999999999999999999", 4, "a,b,open"},
      {"+6", 3, "a,b,c,open"},   {"12", 2, "a,b,c,d,open"},
      {"Always", 4, "a,b,open"}, {"9223372036854775807", 1, "a,b,c,d,e,open"},
  };
  testkit::Backend app;
  for (const auto& c : cases) {
    sql(app, fixture);
    sql(app, "DELETE FROM settings WHERE key = 'history_protection'");
    if (c.value) app.ok("set_setting", {{"key", "history_protection"}, {"value", c.value}});
    EXPECT_EQ(app.ok("delete_old_done"), c.deleted) << (c.value ? c.value : "(no row)");
    EXPECT_EQ(query_value(app.db(), "SELECT group_concat(text) FROM (SELECT text FROM tasks ORDER BY text)"), c.left)
        << (c.value ? c.value : "(no row)");
  }
  // Journal entries, sessions and stretches are never cleared.
  sql(app,
      "INSERT INTO journal (kind, text, created) VALUES ('note', 'vieja', '2000-01-01 00:00:00');"
      "INSERT INTO focus_sessions (task_id, minutes, created) VALUES (1, 5, '2000-01-01 00:00:00')");
  app.ok("set_setting", {{"key", "history_protection"}, {"value", "off"}});
  app.ok("delete_old_done");
  EXPECT_EQ(query_value(app.db(), "SELECT (SELECT count(*) FROM journal) + (SELECT count(*) FROM focus_sessions)"), 2);
}

TEST(Chronicle, APoisonedLockRefusesAllThree) {
  testkit::Backend app;
  poison(app);
  EXPECT_EQ(app.err("list_activity"), kPoisonedLockText);
  EXPECT_EQ(app.err("delete_activity", {{"kind", "task"}, {"id", 1}}), kPoisonedLockText);
  EXPECT_EQ(app.err("delete_old_done"), kPoisonedLockText);
}
