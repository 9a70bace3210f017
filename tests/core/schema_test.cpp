/*
 * The tests bring in-memory databases to a known state (empty, older tables, duplicate uuids,
 * damaged cells), run init_schema on them and read the outcome back with plain SQL. Expected
 * values are mostly one joined string, so a single comparison pins names, order and values
 * together. Tests that need a state from before the schema open the database themselves; the
 * others start from fresh_schema. Because init_schema runs at every start, several tests call it
 * on a file that already has the schema.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/schema.h"
#include "core/synced_tables.h"
#include "schema_checks.h"
#include "testkit/testkit.h"

using namespace nuvel;
using namespace schema_checks;
using testkit::query_value;

TEST(Schema, NewFileHasEveryTableIndexAndTrigger) {
  auto db = fresh_schema();
  // AUTOINCREMENT makes SQLite keep a table of its own, sqlite_sequence, which the name filter
  // leaves out. The inner ORDER BY fixes the order in which group_concat sees the names.
  EXPECT_EQ(query_value(*db,
                        "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table' "
                        "AND name NOT LIKE 'sqlite_%' ORDER BY name)"),
            "focus_sessions,hitos,horarios,journal,routines,settings,tasks,tombstones,tramos_trabajo");
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%_uuid'"), 6);
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM sqlite_master WHERE type='trigger'"), 19);
  EXPECT_EQ(query_value(*db, "SELECT value FROM settings WHERE key='history_protection'"), "3");
  EXPECT_TRUE(is_recent(*db, query_value(*db, "SELECT updated_at FROM settings WHERE key='history_protection'")));
  EXPECT_EQ(query_value(*db, "SELECT group_concat(name, ',') FROM pragma_table_info('tasks')"),
            "id,text,done,es_vuro,created,deferred_at,primer_paso,intencion,prioridad,done_at,esfuerzo,"
            "duracion_est,uuid,actual_min,ambito,updated_at");
  EXPECT_EQ(query_value(*db, "SELECT group_concat(name, ',') FROM pragma_table_info('routines')"),
            "id,nombre,hora,dias,aviso_min_antes,activa,last_done,fecha,cada_meses,cada_dias,solo_habiles,ambito,"
            "uuid,updated_at");
  EXPECT_EQ(query_value(*db, "SELECT group_concat(name, ',') FROM pragma_table_info('focus_sessions')"),
            "id,task_id,minutes,created,uuid,task_uuid");
  // Running it again on a current file changes nothing and succeeds.
  EXPECT_TRUE(init_schema(*db).ok());
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM sqlite_master WHERE type='trigger'"), 19);
}

// A first start flushes the disk once for the whole schema, not once per
// statement.
TEST(Schema, NewFileIsCreatedInOneCommit) {
  // Opened by hand instead of through fresh_schema, because the hook has to be in place before
  // init_schema runs.
  auto db = Database::open(":memory:");
  ASSERT_TRUE(db.ok());
  int commits = 0;
  // The comma expression counts the commit and then returns 0; any other result would make SQLite
  // turn the commit into a rollback. The lambda captures nothing, so it converts to the C callback
  // type and reaches the counter through the void pointer.
  sqlite3_commit_hook((*db)->handle(), [](void* count) { return ++*static_cast<int*>(count), 0; }, &commits);
  ASSERT_TRUE(init_schema(**db).ok());
  EXPECT_EQ(commits, 1);
}

TEST(Schema, OlderFileIsUpgradedInPlaceWithBackfills) {
  auto opened = Database::open(":memory:");
  ASSERT_TRUE(opened.ok());
  Database& db = **opened;
  // The tables lack uuid, updated_at, task_uuid and color. The session points at the second task,
  // so copying the first task's uuid by mistake would show, and the fixed creation times give the
  // back-fills a known source.
  exec(db,
       "CREATE TABLE tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, text TEXT NOT NULL, done INTEGER NOT NULL "
       "DEFAULT 0, es_vuro INTEGER NOT NULL DEFAULT 0, created TEXT NOT NULL DEFAULT (datetime('now')));"
       "CREATE TABLE focus_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, task_id INTEGER NOT NULL, minutes "
       "INTEGER NOT NULL, created TEXT NOT NULL DEFAULT (datetime('now')));"
       "CREATE TABLE journal (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, text TEXT NOT NULL, "
       "created TEXT NOT NULL DEFAULT (datetime('now','localtime')));"
       "CREATE TABLE horarios (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, dias TEXT NOT NULL "
       "DEFAULT '{}');"
       "INSERT INTO tasks (text, created) VALUES ('a', '2024-01-02 03:04:05'), ('b', '2024-02-03 04:05:06');"
       "INSERT INTO focus_sessions (task_id, minutes) VALUES (2, 25);"
       "INSERT INTO journal (kind, text, created) VALUES ('note', 'n', '2024-03-04 05:06:07');"
       "INSERT INTO horarios (nombre) VALUES ('Trabajo');");
  ASSERT_TRUE(init_schema(db).ok());

  // Two distinct values for two rows: the uuid has to be generated row by row, not once for the
  // whole update.
  EXPECT_EQ(query_value(db, "SELECT count(DISTINCT uuid) FROM tasks WHERE uuid IS NOT NULL"), 2);
  auto uuid = query_value(db, "SELECT uuid FROM tasks WHERE id = 2").get<std::string>();
  EXPECT_TRUE(std::regex_match(uuid, kUuidV4)) << uuid;
  // A task's creation time is already UTC, as its default is datetime('now'), so it is copied
  // unchanged.
  EXPECT_EQ(query_value(db, "SELECT updated_at FROM tasks WHERE id = 1"), "2024-01-02 03:04:05");
  EXPECT_EQ(query_value(db, "SELECT task_uuid FROM focus_sessions"), uuid);
  // The journal's creation time is local, so the back-fill has to convert it. At one hour ahead of
  // UTC, 05:06:07 becomes 04:06:07. SQLite computes the expected side too, which makes the check
  // hold in any time zone.
  EXPECT_EQ(query_value(db, "SELECT updated_at FROM journal"),
            query_value(db, "SELECT datetime('2024-03-04 05:06:07','utc')"));
  EXPECT_EQ(query_value(db, "SELECT color FROM horarios"), "#94a3b8");
  // Reads as 'media', 20 and 0 run together: the defaults the upgrade gives to effort, duration
  // and priority.
  EXPECT_EQ(query_value(db, "SELECT esfuerzo || duracion_est || prioridad FROM tasks WHERE id = 1"), "media200");
  EXPECT_EQ(query_value(db, "SELECT count(*) FROM sqlite_master WHERE type='trigger'"), 19);
}

TEST(Schema, DuplicateUuidsSkipTheIndexButNotStartUp) {
  auto opened = Database::open(":memory:");
  ASSERT_TRUE(opened.ok());
  Database& db = **opened;
  // Both rows carry the uuid 'same', which a unique index cannot accept. The upgrade has to go on
  // without that index and still create all the triggers.
  exec(db,
       "CREATE TABLE routines (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, hora TEXT NOT NULL, "
       "dias TEXT NOT NULL DEFAULT 'diario', aviso_min_antes INTEGER NOT NULL DEFAULT 10, activa INTEGER NOT NULL "
       "DEFAULT 1, last_done TEXT, uuid TEXT);"
       "INSERT INTO routines (nombre, hora, uuid) VALUES ('a', '08:00', 'same'), ('b', '09:00', 'same');");
  ASSERT_TRUE(init_schema(db).ok());
  EXPECT_EQ(query_value(db, "SELECT count(*) FROM sqlite_master WHERE name='idx_routines_uuid'"), 0);
  EXPECT_EQ(query_value(db, "SELECT count(*) FROM sqlite_master WHERE type='trigger'"), 19);
}

// The synced columns are declared once; a new file holds each of them as
// declared, in that order.
TEST(Schema, SyncedTablesHoldTheirDeclaredColumns) {
  auto db = fresh_schema();
  for (const SyncedTable& table : kSyncedTables) {
    SCOPED_TRACE(table.name);
    std::string declared;
    // Builds one entry per column in the form the query below produces: a not-null integer column
    // done with default 0 gives "done INTEGER NOT NULL = 0;". A null default_sql means no default
    // and adds nothing.
    for (const SyncedColumn& c : table.columns) {
      // SQLite names an expression default without its parentheses.
      std::string default_sql = c.default_sql ? c.default_sql : "";
      // Drops the first and last character: the 17 characters of (datetime('now')) become the 15
      // of datetime('now').
      if (default_sql.starts_with('(')) default_sql = default_sql.substr(1, default_sql.size() - 2);
      declared += std::string(c.name) + (c.type == ColumnType::integer ? " INTEGER" : " TEXT") +
                  (c.not_null ? " NOT NULL" : "") + (c.default_sql ? " = " + default_sql : "") +
                  (c.primary_key ? " KEY" : "") + ";";
    }
    // For a column without a default, ' = ' || NULL is NULL, which coalesce turns into an empty
    // string. The name notnull is quoted because it is also an SQL keyword.
    EXPECT_EQ(query_value(*db, std::string("SELECT group_concat(name || ' ' || type || iif(\"notnull\", ' NOT NULL', "
                                           "'') || coalesce(' = ' || dflt_value, '') || iif(pk, ' KEY', '') || ';', "
                                           "'') FROM pragma_table_info('") +
                                   table.name + "')"),
              declared);
  }
}

// An earlier version stored cells of other devices as they came: a text or
// a fraction in an integer column made every reader of that table fail. Each
// start gives such a cell the column's default, or NULL where it has none,
// and finds a session's task again by its uuid; nothing else is touched.
TEST(Schema, EachStartRepairsIntegerColumnsHoldingAnythingElse) {
  auto db = fresh_schema();
  // Integer affinity does not reject these cells: SQLite keeps 'yes' as text, 0.5 as a real, and
  // 1e30 as a real too since it exceeds 64 bits. Task 2 and session s3 are sound and serve as
  // controls.
  exec(*db, R"(
    INSERT INTO tasks (id, text, done, es_vuro, prioridad, duracion_est, actual_min, uuid, updated_at) VALUES
      (1, 'a', 'yes', 1e30, 0.5, 'x', 2.5, 'ta', '2020-01-01 00:00:00'),
      (2, 'b', 1, 1, 1, 45, 30, 'tb', '2020-01-01 00:00:00');
    INSERT INTO focus_sessions (task_id, minutes, uuid, task_uuid) VALUES
      (1.5, 'x', 's1', 'tb'), (2.5, 25, 's2', 'gone'), (1, 25, 's3', 'ta');
    INSERT INTO routines (nombre, hora, aviso_min_antes, activa, cada_meses, cada_dias, solo_habiles) VALUES
      ('r', '07:00', 'x', 'x', 1.5, 'x', 1e30);
  )");
  ASSERT_TRUE(init_schema(*db).ok());
  // Three zeros for done, es_vuro and prioridad, 20 for duracion_est, and NULL for actual_min,
  // which has no default.
  EXPECT_EQ(query_value(*db,
                        "SELECT done || es_vuro || prioridad || ',' || duracion_est || ',' || "
                        "coalesce(actual_min, 'null') FROM tasks WHERE id = 1"),
            "000,20,null");
  // The repair counts as a change of the row, so its time moves from 2020 to now.
  EXPECT_TRUE(is_recent(*db, query_value(*db, "SELECT updated_at FROM tasks WHERE id = 1")));
  // The sound row reads 1, 1, 1, 45, 30 and its old time, which shows that the repair did not even
  // restamp it.
  EXPECT_EQ(query_value(*db,
                        "SELECT done || es_vuro || prioridad || duracion_est || actual_min || updated_at "
                        "FROM tasks WHERE id = 2"),
            "11145302020-01-01 00:00:00");
  // s1 finds task 2 through 'tb' and its minutes fall to 0; s2 names a uuid no task has and gets
  // -1; s3 keeps its valid task_id.
  EXPECT_EQ(query_value(*db,
                        "SELECT group_concat(uuid || ':' || task_id || ':' || minutes, ' ') FROM "
                        "(SELECT * FROM focus_sessions ORDER BY uuid)"),
            "s1:2:0 s2:-1:25 s3:1:25");
  // The defaults 10, 1, 0, 0 and 0 run together.
  EXPECT_EQ(query_value(*db,
                        "SELECT aviso_min_antes || activa || cada_meses || cada_dias || solo_habiles FROM "
                        "routines"),
            "101000");
  // Joining turns values into text and hides how they are stored, so the storage class is checked
  // apart.
  EXPECT_EQ(query_value(*db, "SELECT count(*) FROM tasks WHERE typeof(done) != 'integer'"), 0);
}
