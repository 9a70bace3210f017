#include <gtest/gtest.h>

#include <regex>

#include "core/schema.h"
#include "schema_checks.h"
#include "testkit/testkit.h"

using namespace nuvel;
using namespace schema_checks;
using testkit::query_value;

TEST(Schema, NewFileHasEveryTableIndexAndTrigger) {
  auto db = fresh_schema();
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
  auto db = Database::open(":memory:");
  ASSERT_TRUE(db.ok());
  int commits = 0;
  sqlite3_commit_hook((*db)->handle(), [](void* count) { return ++*static_cast<int*>(count), 0; }, &commits);
  ASSERT_TRUE(init_schema(**db).ok());
  EXPECT_EQ(commits, 1);
}

TEST(Schema, OlderFileIsUpgradedInPlaceWithBackfills) {
  auto opened = Database::open(":memory:");
  ASSERT_TRUE(opened.ok());
  Database& db = **opened;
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

  EXPECT_EQ(query_value(db, "SELECT count(DISTINCT uuid) FROM tasks WHERE uuid IS NOT NULL"), 2);
  auto uuid = query_value(db, "SELECT uuid FROM tasks WHERE id = 2").get<std::string>();
  EXPECT_TRUE(std::regex_match(uuid, kUuidV4)) << uuid;
  EXPECT_EQ(query_value(db, "SELECT updated_at FROM tasks WHERE id = 1"), "2024-01-02 03:04:05");
  EXPECT_EQ(query_value(db, "SELECT task_uuid FROM focus_sessions"), uuid);
  EXPECT_EQ(query_value(db, "SELECT updated_at FROM journal"),
            query_value(db, "SELECT datetime('2024-03-04 05:06:07','utc')"));
  EXPECT_EQ(query_value(db, "SELECT color FROM horarios"), "#94a3b8");
  EXPECT_EQ(query_value(db, "SELECT esfuerzo || duracion_est || prioridad FROM tasks WHERE id = 1"), "media200");
  EXPECT_EQ(query_value(db, "SELECT count(*) FROM sqlite_master WHERE type='trigger'"), 19);
}

TEST(Schema, DuplicateUuidsSkipTheIndexButNotStartUp) {
  auto opened = Database::open(":memory:");
  ASSERT_TRUE(opened.ok());
  Database& db = **opened;
  exec(db,
       "CREATE TABLE routines (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, hora TEXT NOT NULL, "
       "dias TEXT NOT NULL DEFAULT 'diario', aviso_min_antes INTEGER NOT NULL DEFAULT 10, activa INTEGER NOT NULL "
       "DEFAULT 1, last_done TEXT, uuid TEXT);"
       "INSERT INTO routines (nombre, hora, uuid) VALUES ('a', '08:00', 'same'), ('b', '09:00', 'same');");
  ASSERT_TRUE(init_schema(db).ok());
  EXPECT_EQ(query_value(db, "SELECT count(*) FROM sqlite_master WHERE name='idx_routines_uuid'"), 0);
  EXPECT_EQ(query_value(db, "SELECT count(*) FROM sqlite_master WHERE type='trigger'"), 19);
}
