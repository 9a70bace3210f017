#include "row_merge.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace nuvel::transfer {
namespace {

// The WebDAV pin belongs with this device's WebDAV address: another device's
// pin names another device's server. A focus session runs on the device it
// was started on: another device's stored round must not resume here.
constexpr std::array<std::string_view, 10> kLocalOnlySettings = {
    "sync_carpeta",       "sync_webdav_url",     "sync_auto_activo",    "sync_webdav_activo",
    "tema_ultimo_valido", "sync_ultimo_resumen", "sync_webdav_usuario", "respaldo_local_ultimo_dia",
    "sync_webdav_huella", "sesion_vuro_activa"};

std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT32_MAX : sum;
}

// Overwrites the local row with every incoming column but "id" and the
// identity, the incoming updated_at among them, so the update trigger keeps
// the sender's change time.
Result<void> update_row(Database& db, const SyncedTable& table, const TableColumns& columns, const Json& row,
                        const std::string& identity) {
  std::string assignments;
  int n = 0;
  for (const auto& [key, value] : row.items()) {
    if (key == "id" || key == table.identity()) continue;
    // Worded as SQLite words an unknown column in an UPDATE.
    if (!columns.accepts(key)) return Error("no such column: " + key);
    if (n > 0) assignments += ", ";
    assignments += quote_identifier(key) + " = ?" + std::to_string(++n);
  }
  if (n == 0) return success();
  auto stmt = db.prepare(std::string("UPDATE ") + table.name + " SET " + assignments + " WHERE " + table.identity() +
                         " = ?" + std::to_string(n + 1));
  if (!stmt) return stmt.error();
  int index = 0;
  for (const auto& [key, value] : row.items()) {
    if (key == "id" || key == table.identity()) continue;
    NUVEL_TRY(bind_json_value(*stmt, ++index, value));
  }
  NUVEL_TRY(stmt->bind(n + 1, identity));
  return stmt->run();
}

Result<void> insert_new_row(Database& db, RowInserter& inserter, const Json& row, const RowMergeOptions& options) {
  if (options.orphan_task_id && row.contains("task_id")) {
    const auto task_uuid = row.find("task_uuid");
    if (task_uuid == row.end() || !task_uuid->is_string()) {
      Json copy = row;
      copy["task_id"] = *options.orphan_task_id;
      auto inserted = inserter.insert(db, copy);
      if (!inserted) return inserted.error();
      return success();
    }
  }
  auto inserted = inserter.insert(db, row);
  if (!inserted) return inserted.error();
  return success();
}

// What one table holds before its rows are merged, read in one pass each:
// the change time of every local row and every recorded deletion, by
// identity. Asking the database twice for every incoming row made merging a
// year's document into the folder it came from cost more than half of
// merging it into an empty one, though nothing is written. A row this merge
// writes is asked of the database again when it comes up once more (a
// document that holds an identity twice), so every answer is the one the
// queries below would give.
class LocalIndex {
 public:
  // Read at the first row that needs it, where the lookups began before.
  Result<void> read_once(Database& db, const SyncedTable& table) {
    if (read_) return success();
    read_ = true;
    const std::string sql = std::string("SELECT ") + table.identity() + ", " +
                            (table.has_updated_at() ? "COALESCE(updated_at, '')" : "''") + " FROM " + table.name +
                            " ORDER BY rowid";
    NUVEL_TRY(read_pairs(db, sql, {}, rows_));
    return read_pairs(db, "SELECT uuid, borrado_at FROM tombstones WHERE tabla = ?1", table.name, deletions_);
  }

  // The local row's change time; nullptr when there is no such row.
  Result<const std::string*> row_time(Database& db, const SyncedTable& table, const std::string& identity) {
    if (!written_.count(identity)) return found(rows_, identity);
    auto asked = local_row_time(db, table, identity);
    if (!asked) return asked.error();
    if (!*asked) return nullptr;
    asked_ = std::move(**asked);
    return &asked_;
  }
  // The recorded deletion's time; nullptr when there is none.
  const std::string* deletion_time(const std::string& identity) const { return found(deletions_, identity); }

  void deletion_lifted(const std::string& identity) { deletions_.erase(identity); }
  void row_written(const std::string& identity) { written_.insert(identity); }

 private:
  using Times = std::unordered_map<std::string, std::string>;

  // Only a stored text can equal an identity bound as text; a time that is
  // not a text reads as the empty text, as query_time reads it. The first
  // row of an identity wins, as the lookup by identity finds it.
  static Result<void> read_pairs(Database& db, const std::string& sql, std::string_view table, Times& into) {
    auto stmt = db.prepare(sql);
    if (!stmt) return stmt.error();
    if (!table.empty()) NUVEL_TRY(stmt->bind(1, table));
    for (;;) {
      auto row = stmt->step();
      if (!row) return row.error();
      if (!*row) return success();
      if (stmt->column_type(0) != SQLITE_TEXT) continue;
      auto identity = stmt->text(0);
      if (!identity) return identity.error();
      std::string time;
      if (stmt->column_type(1) == SQLITE_TEXT) {
        auto text = stmt->text(1);
        if (!text) return text.error();
        time = std::move(*text);
      }
      into.emplace(std::move(*identity), std::move(time));
    }
  }

  static const std::string* found(const Times& times, const std::string& identity) {
    const auto at = times.find(identity);
    return at == times.end() ? nullptr : &at->second;
  }

  bool read_ = false;
  Times rows_;
  Times deletions_;
  std::unordered_set<std::string> written_;
  std::string asked_;
};

}  // namespace

bool is_local_only_setting(std::string_view key) {
  return std::find(kLocalOnlySettings.begin(), kLocalOnlySettings.end(), key) != kLocalOnlySettings.end();
}

namespace {

// change_time's text under "updated_at", without a copy.
const std::string& change_time_of(const Json& row) {
  static const std::string none;
  const auto found = row.find("updated_at");
  return found != row.end() && found->is_string() ? found->get_ref<const std::string&>() : none;
}

}  // namespace

std::string change_time(const Json& row, const char* key) {
  const auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Result<std::optional<std::string>> query_time(Statement& stmt) {
  auto row = stmt.step();
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  if (stmt.column_type(0) != SQLITE_TEXT) return std::optional<std::string>(std::string());
  auto text = stmt.text(0);
  if (!text) return text.error();
  return std::optional<std::string>(std::move(*text));
}

Result<std::optional<std::string>> local_row_time(Database& db, const SyncedTable& table, const std::string& identity) {
  const std::string sql = std::string("SELECT ") + (table.has_updated_at() ? "COALESCE(updated_at, '')" : "''") +
                          " FROM " + table.name + " WHERE " + table.identity() + " = ?1";
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind(1, identity));
  return query_time(*stmt);
}

Result<std::optional<std::string>> local_tombstone_time(Database& db, std::string_view table,
                                                        const std::string& identity) {
  auto stmt = db.prepare("SELECT borrado_at FROM tombstones WHERE tabla = ?1 AND uuid = ?2");
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind_all(table, identity));
  return query_time(*stmt);
}

Result<std::uint32_t> merge_table_rows(Database& db, const SyncedTable& table, const TableColumns& columns,
                                       const std::vector<const Json*>& rows, const RowMergeOptions& options) {
  const bool is_settings = table.kind == TableKind::settings;
  std::uint32_t count = 0;
  LocalIndex local_index;
  RowInserter inserter(columns, "id");
  for (const Json* element : rows) {
    const Json& row = *element;
    if (!row.is_object() || row.empty()) continue;
    const auto id_value = row.find(table.identity());
    if (id_value == row.end() || !id_value->is_string()) continue;
    const std::string& identity = id_value->get_ref<const std::string&>();
    if (is_settings && is_local_only_setting(identity)) continue;
    const std::string& incoming = change_time_of(row);

    NUVEL_TRY(local_index.read_once(db, table));
    // A deletion holds unless the row changed strictly after it; a row that
    // did lifts it, whether or not the local row then takes the change.
    if (const auto deleted_at = local_index.deletion_time(identity)) {
      if (!table.has_updated_at() || !(*deleted_at < incoming)) continue;
      NUVEL_TRY(db.execute("DELETE FROM tombstones WHERE tabla = ?1 AND uuid = ?2", table.name, identity));
      local_index.deletion_lifted(identity);
    }

    auto local = local_index.row_time(db, table, identity);
    if (!local) return local.error();
    const bool insert = !*local;
    const bool update = !insert && table.has_updated_at() && **local < incoming;
    if (!insert && !update) continue;
    local_index.row_written(identity);
    if (insert) {
      NUVEL_TRY(insert_new_row(db, inserter, row, options));
    } else {
      NUVEL_TRY(update_row(db, table, columns, row, identity));
    }
    count = add_saturating(count, 1);
  }
  return count;
}

}  // namespace nuvel::transfer
