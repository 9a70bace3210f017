#include "core/schema.h"

#include <string>
#include <string_view>

#include "core/synced_tables.h"

namespace nuvel {
namespace {

// Milestones stay on the device, so they are no synced table.
const char* const kHitosTable = R"sql(
CREATE TABLE IF NOT EXISTS hitos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  ref TEXT NOT NULL,
  ts TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
)sql";

// How many of a table's columns its first version had, in the order the
// tables were first made; the later columns arrive through the steps below,
// so a file of any age ends with the columns of a new one, in their order.
struct FirstVersion {
  const char* table;
  std::size_t columns;
};
constexpr FirstVersion kFirstVersions[] = {
    {"tasks", 5},    {"focus_sessions", 4}, {"tramos_trabajo", 4}, {"routines", 7},
    {"settings", 2}, {"horarios", 4},       {"journal", 4},
};

const SyncedTable& synced_table(std::string_view name) { return *find_synced_table(name); }

std::string column_definition(const SyncedColumn& column) {
  std::string out = column.name;
  out += column.type == ColumnType::integer ? " INTEGER" : " TEXT";
  if (column.primary_key) out += column.type == ColumnType::integer ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY";
  if (column.not_null) out += " NOT NULL";
  if (column.default_sql) out += std::string(" DEFAULT ") + column.default_sql;
  return out;
}

std::string with_uuid(const std::string& sql_before, const std::string& sql_after) {
  return sql_before + "(" + kUuidSql + ")" + sql_after;
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// A column that an earlier start already added is the one failure expected
// here; anything else (a full disk, a locked or read-only file) is real.
Result<void> add_column(Database& db, const std::string& table, std::string_view column) {
  auto added = db.execute_batch("ALTER TABLE " + table + " ADD COLUMN " +
                                column_definition(*synced_table(table).column(column)));
  if (!added && !starts_with(added.error().text(), "duplicate column name")) return added.error();
  return success();
}

// Rows that two devices gave the same identity before identities were
// checked leave the table without its unique index; start-up goes on.
Result<void> add_unique_index(Database& db, const std::string& table, const std::string& column) {
  auto created = db.execute_batch("CREATE UNIQUE INDEX IF NOT EXISTS idx_" + table + "_" + column + " ON " + table +
                                  "(" + column + ")");
  if (!created && !starts_with(created.error().text(), "UNIQUE constraint failed")) return created.error();
  return success();
}

// An identity for every row that has none yet, and the index that keeps
// them unique.
Result<void> add_uuid(Database& db, const std::string& table) {
  NUVEL_TRY(add_column(db, table, "uuid"));
  NUVEL_TRY(db.execute_batch(with_uuid("UPDATE " + table + " SET uuid = ", " WHERE uuid IS NULL OR uuid = ''")));
  return add_unique_index(db, table, "uuid");
}

Result<void> create_tables(Database& db) {
  std::string batch;
  for (const FirstVersion& first : kFirstVersions) {
    batch += std::string("CREATE TABLE IF NOT EXISTS ") + first.table + " (";
    const auto columns = synced_table(first.table).columns.first(first.columns);
    for (std::size_t i = 0; i < columns.size(); ++i) batch += (i ? ", " : "") + column_definition(columns[i]);
    batch += ");\n";
  }
  return db.execute_batch(batch + kHitosTable);
}

Result<void> add_planning_columns(Database& db) {
  NUVEL_TRY(add_column(db, "horarios", "color"));
  for (const char* column : {"fecha", "cada_meses", "cada_dias", "solo_habiles"})
    NUVEL_TRY(add_column(db, "routines", column));
  return success();
}

Result<void> seed_settings(Database& db) {
  return db.execute_batch("INSERT OR IGNORE INTO settings (key, value) VALUES ('history_protection', '3')");
}

Result<void> add_task_columns(Database& db) {
  for (const char* column :
       {"deferred_at", "primer_paso", "intencion", "prioridad", "done_at", "esfuerzo", "duracion_est"})
    NUVEL_TRY(add_column(db, "tasks", column));
  NUVEL_TRY(add_uuid(db, "tasks"));
  NUVEL_TRY(add_column(db, "tasks", "actual_min"));
  for (const char* table : {"tasks", "routines", "journal"}) NUVEL_TRY(add_column(db, table, "ambito"));
  return success();
}

Result<void> create_tombstones(Database& db) {
  return db.execute_batch(std::string("CREATE TABLE IF NOT EXISTS ") + kTombstonesTable +
                          " (tabla TEXT NOT NULL, uuid TEXT NOT NULL, borrado_at TEXT NOT NULL DEFAULT "
                          "(datetime('now')), PRIMARY KEY (tabla, uuid))");
}

// Tasks got theirs with the task columns above.
Result<void> add_identities(Database& db) {
  for (const SyncedTable& table : kSyncedTables)
    if (table.named_by_uuid() && std::string_view(table.name) != "tasks") NUVEL_TRY(add_uuid(db, table.name));
  return success();
}

Result<void> add_change_times(Database& db) {
  for (const SyncedTable& table : kSyncedTables) {
    if (!table.has_updated_at()) continue;
    const std::string name = table.name;
    NUVEL_TRY(add_column(db, name, "updated_at"));
    NUVEL_TRY(db.execute_batch("UPDATE " + name + " SET updated_at = " + table.updated_at_backfill +
                               " WHERE updated_at IS NULL"));
  }
  return success();
}

Result<void> add_task_links(Database& db) {
  for (const SyncedTable& table : kSyncedTables) {
    if (!table.carries_task_uuid()) continue;
    const std::string name = table.name;
    NUVEL_TRY(add_column(db, name, "task_uuid"));
    NUVEL_TRY(db.execute_batch("UPDATE " + name + " SET task_uuid = (SELECT uuid FROM tasks WHERE tasks.id = " + name +
                               ".task_id) WHERE task_uuid IS NULL"));
  }
  return success();
}

// Every change stamps its time unless the writer set one (a merge keeps the
// other device's), every insert gets an identity, and every deletion of a row
// with an identity leaves a tombstone for the other devices.
Result<void> install_sync_triggers(Database& db) {
  for (const SyncedTable& table : kSyncedTables) {
    if (!table.has_updated_at()) continue;
    const std::string name = table.name, key = table.local_key();
    NUVEL_TRY(db.execute_batch("CREATE TRIGGER IF NOT EXISTS trg_" + name + "_upd AFTER UPDATE ON " + name +
                               " FOR EACH ROW WHEN NEW.updated_at IS OLD.updated_at BEGIN UPDATE " + name +
                               " SET updated_at = datetime('now') WHERE " + key + " = NEW." + key + "; END;"));
  }

  for (const SyncedTable& table : kSyncedTables) {
    const std::string name = table.name;
    if (!table.named_by_uuid()) {
      NUVEL_TRY(db.execute_batch("CREATE TRIGGER IF NOT EXISTS trg_" + name + "_ins AFTER INSERT ON " + name +
                                 " FOR EACH ROW WHEN NEW.updated_at IS NULL BEGIN UPDATE " + name +
                                 " SET updated_at = datetime('now') WHERE key = NEW.key; END;"));
    } else if (table.carries_task_uuid()) {
      NUVEL_TRY(db.execute_batch(
          "CREATE TRIGGER IF NOT EXISTS trg_" + name + "_ins AFTER INSERT ON " + name +
          " FOR EACH ROW WHEN NEW.uuid IS NULL OR NEW.task_uuid IS NULL BEGIN UPDATE " + name +
          " SET uuid = COALESCE(NEW.uuid, (" + kUuidSql +
          ")), task_uuid = COALESCE(NEW.task_uuid, (SELECT uuid FROM tasks WHERE tasks.id = NEW.task_id)) "
          "WHERE id = NEW.id; END;"));
    } else {
      NUVEL_TRY(db.execute_batch("CREATE TRIGGER IF NOT EXISTS trg_" + name + "_ins AFTER INSERT ON " + name +
                                 " FOR EACH ROW WHEN NEW.uuid IS NULL OR NEW.updated_at IS NULL BEGIN UPDATE " + name +
                                 " SET uuid = COALESCE(NEW.uuid, (" + kUuidSql +
                                 ")), updated_at = COALESCE(NEW.updated_at, datetime('now')) WHERE id = NEW.id; END;"));
    }
  }

  for (const SyncedTable& table : kSyncedTables) {
    const std::string name = table.name, identity = table.identity();
    // A setting's key is its identity and is always there.
    const std::string when = table.named_by_uuid() ? " WHEN OLD.uuid IS NOT NULL" : "";
    NUVEL_TRY(db.execute_batch("CREATE TRIGGER IF NOT EXISTS trg_" + name + "_del AFTER DELETE ON " + name +
                               " FOR EACH ROW" + when + " BEGIN INSERT OR REPLACE INTO " + kTombstonesTable +
                               " (tabla, uuid, borrado_at) VALUES ('" + name + "', OLD." + identity +
                               ", datetime('now')); END;"));
  }
  return success();
}

// What an integer column's cell becomes when it holds anything else: the
// column's default, or NULL where it may hold one. A session's task is found
// again by its uuid, or the session names no task until its task arrives.
std::string integer_repair(const SyncedTable& table, const SyncedColumn& column) {
  if (column.default_sql) return column.default_sql;
  if (!column.not_null) return "NULL";
  if (std::string_view(column.name) == "task_id")
    return std::string("coalesce((SELECT id FROM tasks WHERE tasks.uuid = ") + table.name +
           ".task_uuid), (SELECT min(coalesce(min(id), 0), 0) - 1 FROM tasks))";
  return "0";
}

// Earlier versions stored the cells of other devices as they came, so an
// integer column may hold a text or a fraction, which makes every reader of
// its table fail. Run at every start; a row that holds none is not touched,
// and a repaired row gets a new change time, so its repair reaches the
// devices that hold the same bad copy.
Result<void> repair_integer_cells(Database& db) {
  for (const SyncedTable& table : kSyncedTables) {
    std::string assignments, misfits;
    for (const SyncedColumn& column : table.columns) {
      if (column.type != ColumnType::integer || column.primary_key) continue;
      const std::string name = column.name;
      const std::string fits = "typeof(" + name + ") " + (column.not_null ? "= 'integer'" : "IN ('integer', 'null')");
      assignments += (assignments.empty() ? "" : ", ") + name + " = CASE WHEN " + fits + " THEN " + name + " ELSE " +
                     integer_repair(table, column) + " END";
      misfits += (misfits.empty() ? "NOT " : " OR NOT ") + fits;
    }
    if (assignments.empty()) continue;
    NUVEL_TRY(db.execute_batch(std::string("UPDATE ") + table.name + " SET " + assignments + " WHERE " + misfits));
  }
  return success();
}

// The upgrade in named steps, in the order an older file needs them: each
// step's columns exist before the steps that fill or watch them.
Result<void> apply_schema(Database& db) {
  using Step = Result<void> (*)(Database&);
  for (Step step : {create_tables, add_planning_columns, seed_settings, add_task_columns, create_tombstones,
                    add_identities, add_change_times, add_task_links, install_sync_triggers, repair_integer_cells})
    NUVEL_TRY(step(db));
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
  auto transaction = Transaction::begin_write(db);
  if (!transaction) return transaction.error();
  NUVEL_TRY(apply_schema(db));
  return transaction->commit();
}

}  // namespace nuvel
