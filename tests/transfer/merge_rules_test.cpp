// The merge engine's rules, case by case: row merge, tombstones, relinking,
// replace, legacy identifiers, value conversion, the gamification rules and
// the clock test.
#include <gtest/gtest.h>

#include <optional>

#include "clock_check.h"
#include "core/answer.h"
#include "merge_test_util.h"
#include "row_insert.h"
#include "testkit/testkit.h"
#include "transfer/merge.h"

using namespace nuvel;
using namespace nuvel::transfer;
using nuvel::testkit::query_value;
using nuvel::transfer::testing::dump_database;
using nuvel::transfer::testing::fresh_db;
using nuvel::transfer::testing::merge_json;
using nuvel::transfer::testing::rows_of;

namespace {

// Runs a merge, or a replace with `merge` false, that is expected to succeed. On an error the
// failure is recorded and a zeroed summary returned, so the test goes on to its other checks.
ResumenFusion merge_ok(Database& db, const Json& doc, bool merge = true) {
  auto r = merge_json(db, doc, merge);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
  return r.ok() ? *r : ResumenFusion{};
}

// Returns the error text of a merge that is expected to fail. The dumps before and after are
// compared on each call, so a case that checks just the message also checks that nothing was
// written.
std::string merge_err(Database& db, const Json& doc, bool merge = true) {
  const std::string before = dump_database(db);
  auto r = merge_json(db, doc, merge);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(dump_database(db), before) << "a failed merge left changes behind";
  return r.ok() ? "" : r.error().text();
}

// One row as the backup reader reads it from a document.
struct OneRow {
  // Sends the row through rows_of, so tests get the same row type the engine works on. It is put
  // under "tasks" whatever table the test has in mind.
  explicit OneRow(const Json& row) : rows(rows_of({{"tasks", Json::array({row})}})) {}
  // Refers into `rows`, so the result is valid as long as the OneRow lives; as a temporary that is
  // until the end of the full expression.
  const Row& row() const { return rows.rows("tasks").front(); }
  BackupRows rows;
};

// The assertion leaves this helper, not the calling test, so later statements of the test still
// run after a failure.
void exec(Database& db, const std::string& sql) { ASSERT_TRUE(db.execute_batch(sql).ok()) << sql; }

Json q(Database& db, const std::string& sql) { return query_value(db, sql); }

// The id 999 plays the sender's local id, which a merge must not take over. With a null time the
// key is left out altogether, which makes the row untimed.
Json task(const std::string& uuid, const std::string& text, const Json& updated_at) {
  Json row = {{"uuid", uuid}, {"text", text}, {"id", 999}};
  if (!updated_at.is_null()) row["updated_at"] = updated_at;
  return row;
}

}  // namespace

// Of two versions changed at the same time the greater row wins, compared
// cell by cell in key order, so every device keeps the same one.
TEST(RowMerge, NewerWinsOlderLosesAndOfEqualTimesTheGreaterRow) {
  auto db = fresh_db();
  // Each uuid says how its row compares with the incoming one. For 'u-equal' the times tie and
  // "theirs" is greater than "same", so the incoming row wins.
  exec(*db,
       "INSERT INTO tasks (text, uuid, updated_at) VALUES ('old', 'u-newer', '2024-05-01 10:00:00'),"
       "('mine', 'u-older', '2024-05-01 10:00:00'), ('same', 'u-equal', '2024-05-01 10:00:00'),"
       "('same', 'u-lesser', '2024-05-01 10:00:00'), ('same', 'u-same', '2024-05-01 10:00:00'),"
       "('nul', 'u-null', NULL)");
  // Sets the time to null once more after the insert, so the row has none whatever the insert may
  // have filled in.
  exec(*db, "UPDATE tasks SET updated_at = NULL WHERE uuid = 'u-null'");
  // The incoming id 999 is greater than the local one and comes before "text" in key order, yet
  // the local row is expected to stay: ids take no part in the comparison.
  Json done_too = task("u-lesser", "same", "2024-05-01 10:00:00");
  done_too["done"] = 0;  // the same as here: "text" decides, and 'other' comes first
  done_too["text"] = "other";
  const Json doc = {
      {"tasks",
       {task("u-new", "absent here", "2024-01-01 00:00:00"), task("u-newer", "theirs", "2024-05-01 10:00:01"),
        task("u-older", "theirs", "2024-05-01 09:59:59"), task("u-equal", "theirs", "2024-05-01 10:00:00"), done_too,
        task("u-same", "same", "2024-05-01 10:00:00"), task("u-null", "theirs", "2000-01-01 00:00:00"),
        task("u-untimed", "no time", nullptr)}}};
  const auto r = merge_ok(*db, doc);
  // Written are u-new, u-newer, u-equal, u-null and u-untimed. The older, the lesser and the
  // identical row are not counted.
  EXPECT_EQ(r.tareas, 5u);
  EXPECT_EQ(r.total, 5u);
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'u-newer'"), "theirs");
  EXPECT_EQ(q(*db, "SELECT updated_at FROM tasks WHERE uuid = 'u-newer'"), "2024-05-01 10:00:01");
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'u-older'"), "mine");
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'u-equal'"), "theirs");
  EXPECT_EQ(q(*db, "SELECT updated_at FROM tasks WHERE uuid = 'u-equal'"), "2024-05-01 10:00:00");
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'u-lesser'"), "same");
  // A local row without a time gives way to any row that has one, here even one from the year
  // 2000.
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'u-null'"), "theirs");
  // An untimed row can still be inserted while its uuid is unknown here.
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'u-untimed'"), "no time");
  // The incoming id is never written: new rows take the next local id.
  EXPECT_EQ(q(*db, "SELECT count(*) FROM tasks WHERE id = 999"), 0);

  // An untimed row never overwrites.
  const auto again = merge_ok(*db, {{"tasks", {task("u-untimed", "changed", nullptr)}}});
  EXPECT_EQ(again.total, 0u);
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'u-untimed'"), "no time");
}

TEST(RowMerge, SkipsWhatIsNoRowWithoutAWord) {
  // The document holds values that are no objects, objects without a usable text uuid, and tables
  // that are no arrays. They are passed over without an error, and the equal dumps show that no
  // trace of them is kept.
  auto db = fresh_db();
  const std::string before = dump_database(*db);
  const Json doc = {
      {"tasks", {1, "x", Json::array(), nullptr, Json::object(), {{"uuid", 5}, {"text", "n"}}, {{"text", "no uuid"}}}},
      {"routines", "not an array"},
      {"journal", 42}};
  const auto r = merge_ok(*db, doc);
  EXPECT_EQ(r.total, 0u);
  EXPECT_EQ(dump_database(*db), before);
}

// The local rows are read in their stored order and looked up out of turn
// when a document lists them otherwise: the order of the document changes
// nothing.
TEST(RowMerge, TheDocumentsOrderChangesNothing) {
  const std::string t = "2024-05-01 10:00:00";
  // The source of both the document and the local data: its rows are exported and altered, and its
  // own state is then copied into three databases.
  auto base = fresh_db();
  for (int i = 0; i < 40; ++i)
    exec(*base, "INSERT INTO tasks (text, uuid, updated_at) VALUES ('t" + std::to_string(i) + "', 'u" +
                    std::to_string(i) + "', '" + t + "')");
  Json rows = nuvel::transfer::testing::export_document(*base)["tasks"];
  // Some rows the same, some changed later or earlier or in the same second,
  // some new, one deleted here.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The remainder by 5 sets the outcome, with 8 rows to each. 0 is untouched, 1 is later and
    // wins, 2 is earlier and loses. 3 and 4 keep the same second, where the text decides against
    // the local "t...": "z..." is greater and wins, "a..." is lesser and loses.
    if (i % 5 == 1) rows[i]["updated_at"] = "2024-05-01 10:00:01";
    if (i % 5 == 2) rows[i]["updated_at"] = "2024-05-01 09:59:59";
    if (i % 5 != 0) rows[i]["text"] = "z" + std::to_string(i);
    if (i % 5 == 4) rows[i]["text"] = "a" + std::to_string(i);
  }
  // The new rows carry their creation time: one left to the database's
  // default would differ between copies merged in different seconds.
  for (int i = 0; i < 5; ++i) {
    rows.push_back(task("new" + std::to_string(i), "new", t));
    rows.back()["created"] = t;
  }
  // Comes after the rows were copied, so the document still offers u7 and the tombstone has to
  // hold it off.
  exec(*base, "DELETE FROM tasks WHERE uuid = 'u7'");
  Json reversed = Json::array();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) reversed.push_back(*it);
  Json shuffled = Json::array();
  // Steps through the 45 rows by 7: 0, 7, 14 up to 42, then 4 and so on. As 7 and 45 have no
  // common factor each row is taken once; with a row count divisible by 7 some would repeat and
  // others be missing.
  for (std::size_t i = 0; i < rows.size(); ++i) shuffled.push_back(rows[(i * 7) % rows.size()]);

  // Three copies of the same local data, the deletion's tombstone included.
  const Json local = nuvel::transfer::testing::export_document(*base);
  auto in_order = fresh_db();
  auto backwards = fresh_db();
  auto mixed = fresh_db();
  // Replaces instead of merging, which fills an empty database with the exported rows and
  // tombstones as they are.
  for (Database* db : {in_order.get(), backwards.get(), mixed.get()}) merge_ok(*db, local, false);
  const auto a = merge_ok(*in_order, {{"tasks", rows}});
  const auto b = merge_ok(*backwards, {{"tasks", reversed}});
  const auto c = merge_ok(*mixed, {{"tasks", shuffled}});
  // 8 changed later, 8 in the same second and greater, 5 new; the deleted one stays deleted.
  EXPECT_EQ(a.tareas, 8u + 8u + 5u);
  EXPECT_EQ(b.tareas, a.tareas);
  EXPECT_EQ(c.tareas, a.tareas);
  // New rows take their local ids in the document's order; nothing else differs.
  const Json expected = nuvel::transfer::testing::canonical(*in_order);
  // The canonical form leaves the local ids out, the one thing that follows the order of the
  // document.
  EXPECT_EQ(nuvel::transfer::testing::canonical(*backwards), expected);
  EXPECT_EQ(nuvel::transfer::testing::canonical(*mixed), expected);
  // The latest time in the document is 10:00:01. A later one would mean that the merge stamped
  // rows with its own time, and the copy would then beat the original on the next exchange.
  EXPECT_EQ(q(*in_order, "SELECT count(*) FROM tasks WHERE updated_at > '2024-05-01 10:00:01'"), 0);
}

TEST(RowMerge, TwoRowsOfOneIdentityApplyInOrder) {
  auto db = fresh_db();
  const auto r = merge_ok(*db, {{"tasks",
                                 {task("u", "first", "2024-01-01 00:00:02"), task("u", "older", "2024-01-01 00:00:01"),
                                  task("u", "newest", "2024-01-01 00:00:03")}}});
  // A row is compared with what the rows before it left: the first is inserted, the older one
  // loses to it, the newest replaces it. That makes two writes for one task.
  EXPECT_EQ(r.tareas, 2u);
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'u'"), "newest");
}

TEST(RowMerge, TombstoneHoldsUntilAStrictlyLaterChange) {
  auto db = fresh_db();
  exec(*db,
       "INSERT INTO tombstones VALUES ('tasks', 'gone', '2024-05-01 10:00:00'),"
       "('tasks', 'back', '2024-05-01 10:00:00')");
  // Neither an equal time nor a missing one gets past a deletion; one second later does. The row
  // that comes back also removes its tombstone, so the deletion is not passed on any more.
  const auto r = merge_ok(*db, {{"tasks",
                                 {task("gone", "tie", "2024-05-01 10:00:00"), task("gone", "untimed", nullptr),
                                  task("back", "later", "2024-05-01 10:00:01")}}});
  EXPECT_EQ(r.tareas, 1u);
  EXPECT_EQ(q(*db, "SELECT count(*) FROM tasks WHERE uuid = 'gone'"), 0);
  EXPECT_EQ(q(*db, "SELECT count(*) FROM tombstones WHERE uuid = 'gone'"), 1);
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'back'"), "later");
  EXPECT_EQ(q(*db, "SELECT count(*) FROM tombstones WHERE uuid = 'back'"), 0);

  // A later change lifts the deletion even when the local row is newer still.
  exec(*db, "INSERT INTO tombstones VALUES ('tasks', 'back', '2024-05-01 09:00:00')");
  // The incoming change at 09:30 lies after the deletion at 09:00 but before the local row of
  // 10:00:01. It therefore lifts the tombstone without replacing the row, and the count stays at
  // 0.
  EXPECT_EQ(merge_ok(*db, {{"tasks", {task("back", "between", "2024-05-01 09:30:00")}}}).tareas, 0u);
  EXPECT_EQ(q(*db, "SELECT text FROM tasks WHERE uuid = 'back'"), "later");
  EXPECT_EQ(q(*db, "SELECT count(*) FROM tombstones WHERE uuid = 'back'"), 0);
}

TEST(RowMerge, SessionsAreOnlyEverAdded) {
  auto db = fresh_db();
  exec(*db,
       "INSERT INTO focus_sessions (task_id, minutes, uuid, task_uuid) VALUES (1, 25, 's-here', 't');"
       "INSERT INTO tombstones VALUES ('tramos_trabajo', 's-dead', '2024-01-01 00:00:00')");
  // A session already here is not updated, so the 99 minutes are ignored. The one with a tombstone
  // stays away although its row is dated years after the deletion: for sessions a later time does
  // not undo a deletion.
  const Json doc = {{"focus_sessions",
                     {{{"uuid", "s-here"}, {"task_id", 1}, {"minutes", 99}, {"task_uuid", "t"}},
                      {{"uuid", "s-new"}, {"task_id", 1}, {"minutes", 5}, {"task_uuid", "t"}}}},
                    {"tramos_trabajo",
                     {{{"uuid", "s-dead"}, {"task_id", 1}, {"minutes", 5}, {"updated_at", "2030-01-01 00:00:00"}}}}};
  const auto r = merge_ok(*db, doc);
  EXPECT_EQ(r.sesiones, 1u);
  EXPECT_EQ(q(*db, "SELECT minutes FROM focus_sessions WHERE uuid = 's-here'"), 25);
  EXPECT_EQ(q(*db, "SELECT count(*) FROM tramos_trabajo"), 0);
}

TEST(RowMerge, LocalOnlySettingsStayLocal) {
  auto db = fresh_db();
  exec(*db,
       "INSERT INTO settings (key, value, updated_at) VALUES ('sync_carpeta', '/mine', '2024-01-01 00:00:00'),"
       "('sync_webdav_huella', 'AA', '2024-01-01 00:00:00'), ('sesion_vuro_activa', '', '2024-01-01 00:00:00')");
  // Later than the local rows, so by the ordinary rule these would all win. What stays local does
  // so because of its key.
  const Json later = "2030-01-01 00:00:00";
  const Json doc = {
      {"settings",
       {{{"key", "sync_carpeta"}, {"value", "/theirs"}, {"updated_at", later}},
        {{"key", "respaldo_local_ultimo_dia"}, {"value", "2030-01-01"}, {"updated_at", later}},
        {{"key", "sync_webdav_huella"}, {"value", "BB"}, {"updated_at", later}},
        {{"key", "sesion_vuro_activa"}, {"value", R"({"taskId":7,"end":1,"paused":false})"}, {"updated_at", later}},
        {{"key", "gam_xp_v2"}, {"value", "1"}, {"updated_at", later}}}},
      {"tombstones",
       {{{"tabla", "settings"}, {"uuid", "sync_carpeta"}, {"borrado_at", later}},
        {{"tabla", "settings"}, {"uuid", "sync_webdav_huella"}, {"borrado_at", later}}}}};
  const auto r = merge_ok(*db, doc);
  // The one setting written is gam_xp_v2, which is not bound to a device.
  EXPECT_EQ(r.ajustes, 1u);
  EXPECT_EQ(r.borradas, 0u);
  EXPECT_EQ(q(*db, "SELECT value FROM settings WHERE key = 'sync_carpeta'"), "/mine");
  EXPECT_TRUE(q(*db, "SELECT value FROM settings WHERE key = 'respaldo_local_ultimo_dia'").is_null());
  // The WebDAV pin stays with this device's WebDAV address.
  EXPECT_EQ(q(*db, "SELECT value FROM settings WHERE key = 'sync_webdav_huella'"), "AA");
  // Another device's running focus session never resumes here.
  EXPECT_EQ(q(*db, "SELECT value FROM settings WHERE key = 'sesion_vuro_activa'"), "");
  EXPECT_EQ(q(*db, "SELECT value FROM settings WHERE key = 'gam_xp_v2'"), "1");
  // Deletions of device-bound settings are not even recorded; otherwise this device would hand
  // them on in its own exports.
  EXPECT_EQ(q(*db, "SELECT count(*) FROM tombstones"), 0);
}

// A document's keys are outside input: only declared columns reach SQL, the
// hidden row id never does, and anything else fails the whole merge.
TEST(RowMerge, KeysThatNameNoDeclaredColumnFailTheMerge) {
  // Pairs of a key and the message an insert gives for it. Names must match exactly, so "TEXT" is
  // refused although SQL itself ignores case. A key containing a quote is taken as one name and
  // returned whole in the message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"bogus", "table tasks has no column named bogus"},
      {"rowid", "table tasks has no column named rowid"},
      {"oid", "table tasks has no column named oid"},
      {"_ROWID_", "table tasks has no column named _ROWID_"},
      {"TEXT", "table tasks has no column named TEXT"},
      {"text\" = 'x', done = \"1", "table tasks has no column named text\" = 'x', done = \"1"},
      {"text\"", "table tasks has no column named text\""},
  };
  for (const auto& [key, expected] : cases) {
    auto db = fresh_db();
    exec(*db, "INSERT INTO tasks (text, uuid, updated_at) VALUES ('a', 'u', '2024-01-01 00:00:00')");
    // The uuid exists here with an older time, so this row takes the path of an update, while the
    // next one is new and takes that of an insert.
    Json update = task("u", "b", "2030-01-01 00:00:00");
    update[key] = 7;
    Json insert = task("fresh", "c", "2030-01-01 00:00:00");
    insert[key] = 7;
    // Update and insert word the same refusal differently: the first names just the column, the
    // second the table too.
    EXPECT_EQ(merge_err(*db, {{"tasks", {update}}}), "no such column: " + key) << key;
    EXPECT_EQ(merge_err(*db, {{"tasks", {insert}}}), expected) << key;
    // A replace inserts its rows, so it gives the insert's message.
    EXPECT_EQ(merge_err(*db, {{"tasks", {insert}}}, false), expected) << key;
    // Also when the row lacks what an insert needs: left out while it is new
    // here, it would fail a later merge once its identity has come.
    const Json lacking = {{"uuid", "fresh"}, {"updated_at", "2030-01-01 00:00:00"}, {key, 7}};
    // The row has no text and would on its own be left out and counted; the unknown key has to be
    // noticed first.
    EXPECT_EQ(merge_err(*db, {{"tasks", {lacking}}}), expected) << key;
  }
}

TEST(RowMerge, FailureAfterEarlierTablesLeavesNoTrace) {
  auto db = fresh_db();
  const Json doc = {{"tasks", {task("u1", "fine", "2024-01-01 00:00:00")}},
                    {"tombstones", {{{"tabla", "tasks"}, {"uuid", "x"}, {"borrado_at", "2024-01-01 00:00:00"}}}},
                    {"journal", {{{"uuid", "j"}, {"kind", "nota"}, {"text", "t"}, {"bogus", 1}}}}};
  // The task and the tombstone are valid by themselves. The comparison inside merge_err is what
  // shows that neither remains once the journal row has failed.
  EXPECT_EQ(merge_err(*db, doc), "table journal has no column named bogus");
}

TEST(Tombstones, DeleteUnlessTheRowChangedAfter) {
  auto db = fresh_db();
  // The time of 'odd' is a blob and not text. SQLite sorts blobs after text, so a plain comparison
  // would take this row for newer than the deletion.
  exec(*db,
       "INSERT INTO tasks (text, uuid, updated_at) VALUES ('later', 'keep', '2024-05-01 10:00:01'),"
       "('tie', 'tie', '2024-05-01 10:00:00'), ('odd', 'odd', X'35');"
       "INSERT INTO focus_sessions (task_id, minutes, uuid) VALUES (0, 1, 'sess');"
       "INSERT INTO hitos (kind, ref) VALUES ('x', 'keep')");
  const Json at = "2024-05-01 10:00:00";
  // The last four entries are to be without effect: "Tasks" differs in case, hitos takes no part
  // in deletions, and the others have no text uuid or are no object. The entry before them names a
  // task that is not here, and is recorded all the same.
  const Json doc = {{"tombstones",
                     {{{"tabla", "tasks"}, {"uuid", "keep"}, {"borrado_at", at}},
                      {{"tabla", "tasks"}, {"uuid", "tie"}, {"borrado_at", at}},
                      {{"tabla", "tasks"}, {"uuid", "odd"}, {"borrado_at", at}},
                      {{"tabla", "focus_sessions"}, {"uuid", "sess"}},
                      {{"tabla", "tasks"}, {"uuid", "absent"}, {"borrado_at", at}},
                      {{"tabla", "Tasks"}, {"uuid", "keep"}, {"borrado_at", at}},
                      {{"tabla", "hitos"}, {"uuid", "keep"}, {"borrado_at", at}},
                      {{"tabla", "tasks"}, {"uuid", 7}},
                      "not an object"}}};
  const auto r = merge_ok(*db, doc);
  // Deleted are 'tie', 'odd' and the session. The session's tombstone has no time, yet it deletes,
  // and it is recorded with an empty time.
  EXPECT_EQ(r.borradas, 3u);
  EXPECT_EQ(r.total, 3u);
  EXPECT_EQ(q(*db, "SELECT group_concat(uuid) FROM tasks"), "keep");
  EXPECT_EQ(q(*db, "SELECT count(*) FROM focus_sessions"), 0);
  EXPECT_EQ(q(*db, "SELECT count(*) FROM hitos"), 1);
  // Deletions are recorded at their own time, not the moment of the merge,
  // also when the row survived them.
  EXPECT_EQ(q(*db,
              "SELECT group_concat(uuid || '@' || borrado_at, ' ') FROM "
              "(SELECT * FROM tombstones ORDER BY uuid)"),
            "absent@2024-05-01 10:00:00 keep@2024-05-01 10:00:00 odd@2024-05-01 10:00:00 sess@ "
            "tie@2024-05-01 10:00:00");
}

TEST(Tombstones, ALaterDeletionIsNeverUndoneByAnOlderOne) {
  auto db = fresh_db();
  exec(*db, "INSERT INTO tombstones VALUES ('tasks', 'u', '2024-05-05 00:00:00')");
  // The edit of 3 May lies between the two deletions. If the incoming tombstone of 1 May replaced
  // the one of 5 May, the edit would be later than the recorded deletion and the task would come
  // back.
  merge_ok(*db, {{"tombstones", {{{"tabla", "tasks"}, {"uuid", "u"}, {"borrado_at", "2024-05-01 00:00:00"}}}},
                 {"tasks", {task("u", "edited before the second deletion", "2024-05-03 00:00:00")}}});
  EXPECT_EQ(q(*db, "SELECT borrado_at FROM tombstones WHERE uuid = 'u'"), "2024-05-05 00:00:00");
  EXPECT_EQ(q(*db, "SELECT count(*) FROM tasks"), 0);
  // A later deletion does move the recorded time forward, so edits up to 1 June are now held off
  // as well.
  merge_ok(*db, {{"tombstones", {{{"tabla", "tasks"}, {"uuid", "u"}, {"borrado_at", "2024-06-01 00:00:00"}}}}});
  EXPECT_EQ(q(*db, "SELECT borrado_at FROM tombstones WHERE uuid = 'u'"), "2024-06-01 00:00:00");
}

TEST(Tombstones, GamificationKeysAreDeletedLikeAnySetting) {
  auto db = fresh_db();
  exec(*db, "INSERT INTO settings (key, value, updated_at) VALUES ('gam_xp', '{\"A\":50}', '2024-01-01 00:00:00')");
  // The local map is from January, the deletion from February and the incoming row from March.
  // Deletions apply before settings, so the result is {"B":3} alone; the other order would have
  // joined in the 50 points of A that the deletion was meant to remove.
  const auto r = merge_ok(
      *db, {{"tombstones", {{{"tabla", "settings"}, {"uuid", "gam_xp"}, {"borrado_at", "2024-02-01 00:00:00"}}}},
            {"settings", {{{"key", "gam_xp"}, {"value", "{\"B\":3}"}, {"updated_at", "2024-03-01 00:00:00"}}}}});
  EXPECT_EQ(r.borradas, 1u);
  EXPECT_EQ(r.ajustes, 1u);
  EXPECT_EQ(q(*db, "SELECT value FROM settings WHERE key = 'gam_xp'"), "{\"B\":3}");
}

TEST(Relink, SessionsPointAtTheirTaskOrAtNoTask) {
  auto db = fresh_db();
  // Local task 1 is unrelated to the sender's task 1.
  exec(*db, "INSERT INTO tasks (text, uuid) VALUES ('unrelated', 'local-task')");
  // The sessions cover the possible links: a task that comes with the document, one that is not
  // here, a null task_uuid and none at all. They all carry the sender's task_id 1, which on this
  // device is the unrelated task.
  const Json doc = {
      {"tasks", {task("their-task", "theirs", "2024-01-01 00:00:00")}},
      {"focus_sessions",
       {{{"uuid", "s1"}, {"task_id", 1}, {"minutes", 5}, {"task_uuid", "their-task"}},
        {{"uuid", "s2"}, {"task_id", 1}, {"minutes", 5}, {"task_uuid", "task-not-here"}},
        {{"uuid", "s3"}, {"task_id", 1}, {"minutes", 5}, {"task_uuid", nullptr}},
        {{"uuid", "s4"}, {"task_id", 1}, {"minutes", 5}}}},
      {"tramos_trabajo", {{{"uuid", "w1"}, {"task_id", 1}, {"minutes", 5}, {"task_uuid", "their-task"}}}}};
  const auto r = merge_ok(*db, doc);
  EXPECT_EQ(r.sesiones, 5u);
  const Json theirs = q(*db, "SELECT id FROM tasks WHERE uuid = 'their-task'");
  EXPECT_EQ(q(*db, "SELECT task_id FROM focus_sessions WHERE uuid = 's1'"), theirs);
  EXPECT_EQ(q(*db, "SELECT task_id FROM tramos_trabajo WHERE uuid = 'w1'"), theirs);
  for (const char* s : {"s2", "s3", "s4"}) {
    const std::string where = std::string(" FROM focus_sessions WHERE uuid = '") + s + "'";
    // Counts the tasks the session's task_id hits. Had the sender's 1 been kept, it would find
    // 'unrelated'.
    EXPECT_EQ(q(*db, "SELECT count(*) FROM tasks WHERE id = (SELECT task_id" + where + ")"), 0) << s;
  }
  // The uuid is kept although it leads nowhere yet; without it the session could not be linked
  // when the task arrives in a later merge.
  EXPECT_EQ(q(*db, "SELECT task_uuid FROM focus_sessions WHERE uuid = 's2'"), "task-not-here");
  EXPECT_TRUE(q(*db, "SELECT task_uuid FROM focus_sessions WHERE uuid = 's4'").is_null());

  // The kept task_uuid links the session once its task arrives.
  merge_ok(*db, {{"tasks", {task("task-not-here", "late", "2024-01-01 00:00:00")}}});
  EXPECT_EQ(q(*db, "SELECT task_id FROM focus_sessions WHERE uuid = 's2'"),
            q(*db, "SELECT id FROM tasks WHERE uuid = 'task-not-here'"));
}

TEST(Replace, RefillsEverythingFromTheDocument) {
  auto db = fresh_db();
  exec(*db,
       "INSERT INTO tasks (text) VALUES ('gone');"
       "INSERT INTO settings (key, value) VALUES ('sync_carpeta', '/mine');"
       "INSERT INTO hitos (kind, ref) VALUES ('k', 'r');"
       "INSERT INTO tombstones VALUES ('tasks', 'old', '2020-01-01 00:00:00')");
  // The three tasks differ in what their uuid can come from: the id when the uuid is null, the
  // given uuid, and the position in the array when there is no id and the uuid is empty.
  const Json doc = {{"tasks",
                     {{{"id", 7}, {"text", "seven"}, {"uuid", nullptr}},
                      {{"id", 8}, {"text", "eight"}, {"uuid", "u-8"}},
                      {{"text", "no id"}, {"uuid", ""}}}},
                    {"focus_sessions", {{{"id", 3}, {"task_id", 7}, {"minutes", 25}}}},
                    {"settings", {{{"key", "sync_webdav_url"}, {"value", "https://x/"}}}},
                    {"tombstones", {{{"tabla", "tasks"}, {"uuid", "t"}, {"borrado_at", "2024-01-01 00:00:00"}}}}};
  const auto r = merge_ok(*db, doc, false);
  // The whole answer is compared as text, so the order of the fields counts too. The total of 5 is
  // 3 tasks, 1 setting and 1 session; the tombstone taken from the document is not counted under
  // "borradas".
  EXPECT_EQ(answer_json(r),
            "{\"modo\":\"reemplazar\",\"tareas\":3,\"eventos\":0,\"horarios\":0,\"notas\":0,\"ajustes\":1,"
            "\"sesiones\":1,\"borradas\":0,\"total\":5,\"reloj_sospechoso\":false,\"omitidos_reloj\":0,\"ilegibles\":0,"
            "\"filas_invalidas\":0}");
  EXPECT_EQ(q(*db, "SELECT uuid FROM tasks WHERE id = 7"), legacy_row_uuid("tasks", "7"));
  EXPECT_EQ(q(*db, "SELECT uuid FROM tasks WHERE id = 8"), "u-8");
  // Positions count from 0, so the third task is number 2.
  EXPECT_EQ(q(*db, "SELECT uuid FROM tasks WHERE text = 'no id'"), legacy_row_uuid("tasks", "2"));
  // A replace keeps the document's ids, so task_id 7 still names the right task, and the session
  // takes over the uuid just made for it.
  EXPECT_EQ(q(*db, "SELECT task_id || ' ' || task_uuid FROM focus_sessions WHERE id = 3"),
            "7 " + legacy_row_uuid("tasks", "7"));
  EXPECT_EQ(q(*db, "SELECT uuid FROM focus_sessions"), legacy_row_uuid("focus_sessions", "3"));
  // Unlike a merge, a replace does not spare the device's own settings: sync_carpeta is gone.
  EXPECT_EQ(q(*db, "SELECT group_concat(key) FROM settings"), "sync_webdav_url");
  EXPECT_EQ(q(*db, "SELECT group_concat(uuid) FROM tombstones"), "t");
  // The table hitos is not refilled from the document, so its row outlives the replace.
  EXPECT_EQ(q(*db, "SELECT count(*) FROM hitos"), 1);

  // Tables missing from the document are emptied as well, so an empty document clears them all.
  const auto empty = merge_ok(*db, Json::object(), false);
  EXPECT_EQ(empty.total, 0u);
  EXPECT_EQ(q(*db,
              "SELECT (SELECT count(*) FROM tasks) + (SELECT count(*) FROM settings) + "
              "(SELECT count(*) FROM tombstones) + (SELECT count(*) FROM focus_sessions)"),
            0);
}

TEST(Replace, BadDocumentsFailWhole) {
  auto db = fresh_db();
  exec(*db, "INSERT INTO tasks (text) VALUES ('mine')");
  const Json t = {{"tabla", "tasks"}, {"uuid", "t"}, {"borrado_at", "x"}};
  // A replace inserts tombstones as they stand, so a pair of table and uuid given twice breaks the
  // unique key and fails the whole document.
  EXPECT_EQ(merge_err(*db, {{"tombstones", {t, t}}}, false),
            "UNIQUE constraint failed: tombstones.tabla, tombstones.uuid");
  // Ids are written in a replace, so a repeated one is an error here; a merge ignores the incoming
  // id.
  EXPECT_EQ(merge_err(*db, {{"tasks", {{{"id", 1}, {"text", "a"}}, {{"id", 1}, {"text", "b"}}}}}, false),
            "UNIQUE constraint failed: tasks.id");
  // A row that cannot be stored is left out of a replace, and counted.
  const auto r = merge_ok(*db, {{"tasks", {Json::object(), {{"id", 1.5}, {"text", "a"}}, {{"text", "b"}}}}}, false);
  EXPECT_EQ(r.tareas, 1u);
  // The empty object has no text and 1.5 is no valid id. Both are counted, and the third row is
  // still stored.
  EXPECT_EQ(r.filas_invalidas, 2u);
  EXPECT_EQ(q(*db, "SELECT group_concat(text) FROM tasks"), "b");
}

TEST(LegacyIdentifiers, AreDeterministicSipHash) {
  // The reference vector of SipHash-2-4 (key 00..0f, message 00..0e).
  std::string message;
  // Builds the 15 bytes 0 to 14. The key's two halves below are bytes 00 to 0f read as
  // little-endian numbers, and the final 2 and 4 are the round counts in the algorithm's name.
  for (char c = 0; c < 15; ++c) message += c;
  EXPECT_EQ(siphash(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, message, 2, 4), 0xa129ca6149be45e5ULL);
  // The empty message still goes through the final block, so it has a hash of its own.
  EXPECT_EQ(siphash(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, "", 2, 4), 0x726fdb47dd0e0e31ULL);

  const std::string id = legacy_row_uuid("tasks", "7");
  // The prefix "legacy-" has 7 characters and the 64-bit hash 16 hex digits, which makes 23.
  EXPECT_EQ(id.size(), 23u);
  EXPECT_EQ(id.rfind("legacy-", 0), 0u);
  // Starts behind the prefix, whose own letters are not all hex digits.
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 7), std::string::npos);
  EXPECT_NE(id, legacy_row_uuid("routines", "7"));
  // The id enters the hash in its JSON form, so the text "7" with its quotes gives a different
  // uuid from the number 7.
  EXPECT_NE(id, legacy_row_uuid("tasks", "\"7\""));

  // A row's id as compact JSON, or its position in the document's array.
  struct Case {
    Json row;
    std::size_t position;
    // Empty when no uuid is to be made: the row has one already, or it is no object.
    std::optional<std::string> uuid;
  } cases[] = {
      {{{"uuid", "keep"}}, 0, std::nullopt},
      {{{"id", 7}, {"uuid", nullptr}}, 1, id},
      {{{"id", 7}, {"uuid", ""}}, 1, id},
      {{{"id", "7"}}, 2, legacy_row_uuid("tasks", "\"7\"")},
      {{{"id", 1.5}}, 3, legacy_row_uuid("tasks", "1.5")},
      {{{"id", nullptr}}, 4, legacy_row_uuid("tasks", "null")},
      {Json::object(), 5, legacy_row_uuid("tasks", "5")},
      {3, 6, std::nullopt},
  };
  // A null id counts as present and is hashed as "null"; just a row without the key falls back to
  // its position, here 5.
  for (const auto& c : cases)
    EXPECT_EQ(legacy_uuid_for("tasks", OneRow(c.row).row(), c.position), c.uuid) << c.row.dump();
}

TEST(RowValues, JsonValuesBecomeTheirSqlValues) {
  struct Case {
    Json value;
    std::string type;
    Json stored;
  };
  // Integers keep the full signed 64-bit range. The largest unsigned one does not fit and becomes
  // a real, rounded to 2^64. 2.0 stays a real and is not stored as an integer. Objects become
  // compact JSON text with their keys sorted, so equal objects are stored as equal text.
  const std::vector<Case> cases = {
      {nullptr, "null", nullptr},
      {true, "integer", 1},
      {false, "integer", 0},
      {9223372036854775807LL, "integer", 9223372036854775807LL},
      {-9223372036854775807LL - 1, "integer", -9223372036854775807LL - 1},
      {18446744073709551615ULL, "real", 18446744073709551616.0},
      {2.0, "real", 2.0},
      {"texto ✓", "text", "texto ✓"},
      {Json::parse(R"({"b":1,"a":[1, 2]})"), "text", R"({"a":[1,2],"b":1})"},
  };
  auto db = fresh_db();
  exec(*db, "CREATE TABLE probe (v)");  // no affinity: the stored class is the bound one
  // Read after the table exists, since the inserter works from this list of columns.
  auto columns = read_table_columns(*db, "probe");
  ASSERT_TRUE(columns.ok());
  for (const auto& c : cases) {
    // Leaves one row at a time, so the queries below need no condition.
    exec(*db, "DELETE FROM probe");
    const OneRow row(Json{{"v", c.value}});
    ASSERT_TRUE(RowInserter(*columns).insert(*db, row.row()).ok());
    EXPECT_EQ(q(*db, "SELECT typeof(v) FROM probe"), c.type) << c.value.dump();
    EXPECT_EQ(q(*db, "SELECT v FROM probe"), c.stored) << c.value.dump();
  }
}

// One setting merged into one database. An absent `local` means that the key is not here
// beforehand, an absent `after` that it must still not be here; `incoming` is JSON because a
// document may hold something other than text.
struct GamCase {
  std::string key;
  std::optional<std::string> local;
  Json incoming;
  std::optional<std::string> after;
  // Expected number of settings written, which tells an unchanged value from one written again
  // with the same content.
  std::uint32_t writes;
};

// Counter maps keep the greater number per entry, so 100 and 40 with 90, 55 and 10 give 100, 55
// and 10. A plain number such as "250" becomes the entry "legacy". A new entry of 0 is no reason
// to write by itself, but it is taken along when another entry rises. Negative numbers and
// unreadable text change nothing.
TEST(GamificationMerge, EachKeyByItsRule) {
  // Lists become a sorted union without repeats, but "b,,a,b" is left as it is when nothing new
  // comes. Streaks keep the greater number: "+007" is read as 7, while " 9" with its space is no
  // number and loses. An absent streak is not created from 0 or less. Days keep the later text,
  // and an empty one is not stored.
  const std::vector<GamCase> cases = {
      {"gam_xp", R"({"A":100,"B":40})", R"({"A":90,"B":55,"C":10})", R"({"A":100,"B":55,"C":10})", 1},
      {"gam_xp", R"({"A":100})", R"({"A":100})", R"({"A":100})", 0},
      {"gam_xp", std::nullopt, R"({"A":5})", R"({"A":5})", 1},
      {"gam_xp", std::nullopt, "garbage", std::nullopt, 0},
      {"gam_xp", "{}", "{}", "{}", 0},
      {"gam_c_task", "250", R"({"A":3})", R"({"A":3,"legacy":250})", 1},
      {"gam_c_note", R"({"A":5})", R"({"Z":0})", R"({"A":5})", 0},
      {"gam_c_note", R"({"A":5})", R"({"Z":0,"A":6})", R"({"A":6,"Z":0})", 1},
      {"gam_c_note", R"({"A":5})", R"({"Z":-4})", R"({"A":5})", 0},
      {"gam_c_animo", R"({"A":9223372036854775807})", R"({"A":1})", R"({"A":9223372036854775807})", 0},
      {"gam_logros", "b,a", "c,a", "a,b,c", 1},
      {"gam_logros", "b,,a,b", "a", "b,,a,b", 0},
      {"gam_logros", "b,a", "", "b,a", 0},
      {"gam_logros", std::nullopt, ",x,,x", "x", 1},
      {"gam_streak", "4", "7", "7", 1},
      {"gam_streak", "4", "3", "4", 0},
      {"gam_streak", "4", " 9", "4", 0},
      {"gam_streak", "abc", "2", "2", 1},
      {"gam_streak", "1", "+007", "7", 1},
      {"gam_best_streak", std::nullopt, "0", std::nullopt, 0},
      {"gam_best_streak", std::nullopt, "-2", std::nullopt, 0},
      {"gam_active_day", "2024-05-01", "2024-05-02", "2024-05-02", 1},
      {"gam_active_day", "2024-05-01", "2024-04-30", "2024-05-01", 0},
      {"gam_active_day", "2024-05-01", "2024-05-01", "2024-05-01", 0},
      {"gam_note_day", std::nullopt, "whatever", "whatever", 1},
      {"gam_note_day", std::nullopt, "", std::nullopt, 0},
      {"gam_streak", "4", 9, "4", 0},
  };
  for (const auto& c : cases) {
    auto db = fresh_db();
    if (c.local) {
      ASSERT_TRUE(db->execute("INSERT INTO settings (key, value) VALUES (?1, ?2)", c.key, *c.local).ok());
    }
    // The incoming row has no time, so the outcome rests on the values alone and not on which side
    // changed last.
    const auto r = merge_ok(*db, {{"settings", {{{"key", c.key}, {"value", c.incoming}}}}});
    const Json after = q(*db, "SELECT value FROM settings WHERE key = '" + c.key + "'");
    const std::string label = c.key + " " + c.local.value_or("(absent)") + " + " + c.incoming.dump();
    if (c.after) {
      EXPECT_EQ(after, *c.after) << label;
    } else {
      EXPECT_TRUE(after.is_null()) << label;
    }
    EXPECT_EQ(r.ajustes, c.writes) << label;
    EXPECT_EQ(r.total, c.writes) << label;
  }
}

TEST(GamificationMerge, RowsOfOneKeyApplyInOrderAndResetsHold) {
  auto db = fresh_db();
  // The first row creates the map, the second raises A to 3, and the third is lower and writes
  // nothing, hence two writes.
  const auto r = merge_ok(*db, {{"settings",
                                 {{{"key", "gam_xp"}, {"value", R"({"A":1})"}},
                                  {{"key", "gam_xp"}, {"value", R"({"A":3})"}},
                                  {{"key", "gam_xp"}, {"value", R"({"A":2})"}}}}});
  EXPECT_EQ(r.ajustes, 2u);
  EXPECT_EQ(q(*db, "SELECT value FROM settings WHERE key = 'gam_xp'"), R"({"A":3})");

  // A progress reset here: the key was deleted after the other device's last change.
  exec(*db,
       "DELETE FROM settings WHERE key = 'gam_xp';"
       "UPDATE tombstones SET borrado_at = '2024-05-01 00:00:00' WHERE uuid = 'gam_xp'");
  // One row is older than the deletion and one has exactly its time. Neither may bring the points
  // back, or a reset would be undone by the next merge with a device that has not heard of it.
  const Json old_row = {{"key", "gam_xp"}, {"value", R"({"A":3})"}, {"updated_at", "2024-04-01 00:00:00"}};
  const Json same_time = {{"key", "gam_xp"}, {"value", R"({"A":3})"}, {"updated_at", "2024-05-01 00:00:00"}};
  EXPECT_EQ(merge_ok(*db, {{"settings", {old_row, same_time}}}).total, 0u);
  EXPECT_TRUE(q(*db, "SELECT value FROM settings WHERE key = 'gam_xp'").is_null());
  const Json newer = {{"key", "gam_xp"}, {"value", R"({"B":4})"}, {"updated_at", "2024-06-01 00:00:00"}};
  EXPECT_EQ(merge_ok(*db, {{"settings", {newer}}}).ajustes, 1u);
  // Holds B alone: the points from before the reset are not joined to the newer map.
  EXPECT_EQ(q(*db, "SELECT value FROM settings WHERE key = 'gam_xp'"), R"({"B":4})");
}

TEST(ClockCheck, FlagsChangesMoreThanTwoDaysAhead) {
  auto db = fresh_db();
  // Taken from the database's own clock. By the time the check runs, 48 hours ahead is this time
  // or a later one, so it must not be flagged.
  const std::string limit = q(*db, "SELECT datetime('now', '+48 hours')");
  // Five seconds are the leeway for the test itself; the cases have to be checked before that time
  // has passed.
  const std::string past_limit = q(*db, "SELECT datetime('now', '+48 hours', '+5 seconds')");
  struct Case {
    Json doc;
    bool expected;
  };
  // Session times are not looked at, even in the year 9999, and neither are values that are not
  // text. A device-bound setting does count, although a merge would not take it over. Times are
  // compared as text: the limit written with a "T" is flagged because "T" sorts after the space.
  const std::vector<Case> cases = {
      {Json::object(), false},
      {{{"tasks", {{{"updated_at", "2020-01-01 00:00:00"}}}}}, false},
      {{{"tasks", {{{"updated_at", limit}}}}}, false},
      {{{"journal", {{{"updated_at", past_limit}}}}}, true},
      {{{"tombstones", {{{"borrado_at", past_limit}}}}, {"tasks", {{{"updated_at", "2020-01-01 00:00:00"}}}}}, true},
      {{{"focus_sessions", {{{"updated_at", "9999-01-01 00:00:00"}}}}}, false},
      {{{"tramos_trabajo", {{{"updated_at", "9999-01-01 00:00:00"}}}}}, false},
      {{{"tasks", {{{"updated_at", 99999999999}}, {{"updated_at", nullptr}}}}}, false},
      {{{"settings", {{{"key", "sync_carpeta"}, {"updated_at", "9999"}}}}}, true},
      {{{"routines", {{{"updated_at", limit.substr(0, 10) + "T" + limit.substr(11)}}}}}, true},
      {{{"horarios", "nope"}, {"tasks", {1, "x"}}}, false},
  };
  for (const auto& c : cases) {
    auto r = detect_suspicious_clock(*db, rows_of(c.doc));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.expected) << c.doc.dump();
  }
  // The flag is a notice and does not stop the merge: the note from the year 9999 is still written
  // and counted.
  const auto summary = merge_ok(
      *db, {{"journal", {{{"uuid", "j"}, {"kind", "n"}, {"text", "t"}, {"updated_at", "9999-01-01 00:00:00"}}}}});
  EXPECT_TRUE(summary.reloj_sospechoso);
  EXPECT_EQ(summary.notas, 1u);
}

TEST(Summary, EmptyMergeAnswersZeroesInOrder) {
  auto db = fresh_db();
  const std::string before = dump_database(*db);
  // Pins the names and the order of the fields along with the zeroes. The mode reads "fusionar"
  // here, and "reemplazar" after a replace.
  EXPECT_EQ(answer_json(merge_ok(*db, Json::object())),
            "{\"modo\":\"fusionar\",\"tareas\":0,\"eventos\":0,\"horarios\":0,\"notas\":0,\"ajustes\":0,"
            "\"sesiones\":0,\"borradas\":0,\"total\":0,\"reloj_sospechoso\":false,\"omitidos_reloj\":0,\"ilegibles\":0,"
            "\"filas_invalidas\":0}");
  EXPECT_EQ(dump_database(*db), before);
  // A document that is an array and not an object counts as one without rows, not as an error.
  EXPECT_EQ(merge_ok(*db, Json::array()).total, 0u);
}

TEST(Transaction, RefusesToNestAndLeavesTheOuterOneAlone) {
  auto db = fresh_db();
  // Opens a transaction on the same connection. The merge needs to begin its own to be able to
  // undo everything, so it has to stop with an error, even though this document is empty.
  exec(*db, "BEGIN");
  auto r = merge_json(*db, Json::object(), true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "cannot start a transaction within a transaction");
  // Succeeds only while the outer transaction is still open, so this shows that the refused merge
  // did not roll it back.
  exec(*db, "COMMIT");
}
