#include "core/schema.h"

#include <string>
#include <vector>

namespace nuvel {
namespace {

const char* const kTableBatch = R"sql(
CREATE TABLE IF NOT EXISTS tasks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  text TEXT NOT NULL,
  done INTEGER NOT NULL DEFAULT 0,
  es_vuro INTEGER NOT NULL DEFAULT 0,
  created TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS focus_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  task_id INTEGER NOT NULL,
  minutes INTEGER NOT NULL,
  created TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS tramos_trabajo (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  task_id INTEGER NOT NULL,
  minutes INTEGER NOT NULL,
  created TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS routines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  hora TEXT NOT NULL,
  dias TEXT NOT NULL DEFAULT 'diario',
  aviso_min_antes INTEGER NOT NULL DEFAULT 10,
  activa INTEGER NOT NULL DEFAULT 1,
  last_done TEXT
);
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS horarios (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  dias TEXT NOT NULL DEFAULT '{}',
  color TEXT NOT NULL DEFAULT '#94a3b8'
);
CREATE TABLE IF NOT EXISTS journal (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  text TEXT NOT NULL,
  created TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS hitos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  ref TEXT NOT NULL,
  ts TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
)sql";

std::string with_uuid(const std::string& sql_before, const std::string& sql_after) {
  return sql_before + "(" + kUuidSql + ")" + sql_after;
}

// Runs each statement, discarding failures: additive changes that already
// happened fail with a duplicate column, which is the expected case.
void run_ignored(Database& db, const std::vector<std::string>& statements) {
  for (const auto& sql : statements) db.execute_batch(sql).ok();
}

Result<void> apply_schema(Database& db) {
  NUVEL_TRY(db.execute_batch(kTableBatch));

  run_ignored(db, {
      "ALTER TABLE horarios ADD COLUMN color TEXT NOT NULL DEFAULT '#94a3b8'",
      "ALTER TABLE routines ADD COLUMN fecha TEXT",
      "ALTER TABLE routines ADD COLUMN cada_meses INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE routines ADD COLUMN cada_dias INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE routines ADD COLUMN solo_habiles INTEGER NOT NULL DEFAULT 0",
  });

  NUVEL_TRY(db.execute_batch("INSERT OR IGNORE INTO settings (key, value) VALUES ('history_protection', '3')"));

  run_ignored(db, {
      "ALTER TABLE tasks ADD COLUMN deferred_at TEXT",
      "ALTER TABLE tasks ADD COLUMN primer_paso TEXT",
      "ALTER TABLE tasks ADD COLUMN intencion TEXT",
      "ALTER TABLE tasks ADD COLUMN prioridad INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE tasks ADD COLUMN done_at TEXT",
      "ALTER TABLE tasks ADD COLUMN esfuerzo TEXT NOT NULL DEFAULT 'media'",
      "ALTER TABLE tasks ADD COLUMN duracion_est INTEGER NOT NULL DEFAULT 20",
      "ALTER TABLE tasks ADD COLUMN uuid TEXT",
      with_uuid("UPDATE tasks SET uuid = ", " WHERE uuid IS NULL OR uuid = ''"),
      "CREATE UNIQUE INDEX IF NOT EXISTS idx_tasks_uuid ON tasks(uuid)",
      "ALTER TABLE tasks ADD COLUMN actual_min INTEGER",
      "ALTER TABLE tasks ADD COLUMN ambito TEXT",
      "ALTER TABLE routines ADD COLUMN ambito TEXT",
      "ALTER TABLE journal ADD COLUMN ambito TEXT",
  });

  NUVEL_TRY(db.execute_batch(
      "CREATE TABLE IF NOT EXISTS tombstones ("
      "tabla TEXT NOT NULL, uuid TEXT NOT NULL, borrado_at TEXT NOT NULL DEFAULT (datetime('now')), "
      "PRIMARY KEY (tabla, uuid))"));

  for (const std::string table : {"routines", "horarios", "journal", "focus_sessions", "tramos_trabajo"}) {
    run_ignored(db, {
        "ALTER TABLE " + table + " ADD COLUMN uuid TEXT",
        with_uuid("UPDATE " + table + " SET uuid = ", " WHERE uuid IS NULL OR uuid = ''"),
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_" + table + "_uuid ON " + table + "(uuid)",
    });
  }

  const std::pair<const char*, const char*> backfills[] = {
      {"tasks", "created"},
      {"routines", "datetime('now')"},
      {"horarios", "datetime('now')"},
      {"journal", "datetime(created,'utc')"},
      {"settings", "datetime('now')"},
  };
  for (const auto& [table, expression] : backfills) {
    run_ignored(db, {
        std::string("ALTER TABLE ") + table + " ADD COLUMN updated_at TEXT",
        std::string("UPDATE ") + table + " SET updated_at = " + expression + " WHERE updated_at IS NULL",
    });
  }

  for (const std::string table : {"focus_sessions", "tramos_trabajo"}) {
    run_ignored(db, {
        "ALTER TABLE " + table + " ADD COLUMN task_uuid TEXT",
        "UPDATE " + table + " SET task_uuid = (SELECT uuid FROM tasks WHERE tasks.id = " + table +
            ".task_id) WHERE task_uuid IS NULL",
    });
  }

  const std::pair<const char*, const char*> keyed[] = {
      {"tasks", "id"}, {"routines", "id"}, {"horarios", "id"}, {"journal", "id"}, {"settings", "key"}};
  for (const auto& [t, key] : keyed) {
    const std::string table = t;
    NUVEL_TRY(db.execute_batch("CREATE TRIGGER IF NOT EXISTS trg_" + table + "_upd AFTER UPDATE ON " + table +
                               " FOR EACH ROW WHEN NEW.updated_at IS OLD.updated_at BEGIN UPDATE " + table +
                               " SET updated_at = datetime('now') WHERE " + key + " = NEW." + key + "; END;"));
  }

  for (const std::string table : {"tasks", "routines", "horarios", "journal"}) {
    NUVEL_TRY(db.execute_batch(
        "CREATE TRIGGER IF NOT EXISTS trg_" + table + "_ins AFTER INSERT ON " + table +
        " FOR EACH ROW WHEN NEW.uuid IS NULL OR NEW.updated_at IS NULL BEGIN UPDATE " + table +
        " SET uuid = COALESCE(NEW.uuid, (" + kUuidSql +
        ")), updated_at = COALESCE(NEW.updated_at, datetime('now')) WHERE id = NEW.id; END;"));
  }

  for (const std::string table : {"focus_sessions", "tramos_trabajo"}) {
    NUVEL_TRY(db.execute_batch(
        "CREATE TRIGGER IF NOT EXISTS trg_" + table + "_ins AFTER INSERT ON " + table +
        " FOR EACH ROW WHEN NEW.uuid IS NULL OR NEW.task_uuid IS NULL BEGIN UPDATE " + table +
        " SET uuid = COALESCE(NEW.uuid, (" + kUuidSql +
        ")), task_uuid = COALESCE(NEW.task_uuid, (SELECT uuid FROM tasks WHERE tasks.id = NEW.task_id)) "
        "WHERE id = NEW.id; END;"));
  }

  NUVEL_TRY(db.execute_batch(
      "CREATE TRIGGER IF NOT EXISTS trg_settings_ins AFTER INSERT ON settings FOR EACH ROW WHEN "
      "NEW.updated_at IS NULL BEGIN UPDATE settings SET updated_at = datetime('now') WHERE key = NEW.key; END;"));

  for (const std::string table : {"tasks", "routines", "horarios", "journal", "focus_sessions", "tramos_trabajo"}) {
    NUVEL_TRY(db.execute_batch("CREATE TRIGGER IF NOT EXISTS trg_" + table + "_del AFTER DELETE ON " + table +
                               " FOR EACH ROW WHEN OLD.uuid IS NOT NULL BEGIN INSERT OR REPLACE INTO tombstones "
                               "(tabla, uuid, borrado_at) VALUES ('" + table +
                               "', OLD.uuid, datetime('now')); END;"));
  }

  NUVEL_TRY(db.execute_batch(
      "CREATE TRIGGER IF NOT EXISTS trg_settings_del AFTER DELETE ON settings FOR EACH ROW BEGIN INSERT OR "
      "REPLACE INTO tombstones (tabla, uuid, borrado_at) VALUES ('settings', OLD.key, datetime('now')); END;"));

  return success();
}

Result<bool> is_empty(Database& db) {
  auto objects = db.prepare("SELECT count(*) FROM sqlite_master");
  if (!objects) return objects.error();
  NUVEL_TRY(objects->step());
  auto count = objects->integer(0);
  if (!count) return count.error();
  return *count == 0;
}

}  // namespace

Result<void> init_schema(Database& db) {
  auto empty = is_empty(db);
  if (!empty) return empty.error();
  if (!*empty) return apply_schema(db);
  // A new file gets its whole schema in one transaction: one flush to disk
  // in place of several per statement, which on a first start took longer
  // than the rest of start-up. A file that has tables keeps the upgrade
  // statement by statement, where what succeeded stays applied.
  auto transaction = Transaction::begin(db);
  if (!transaction) return transaction.error();
  NUVEL_TRY(apply_schema(db));
  return transaction->commit();
}

}  // namespace nuvel
