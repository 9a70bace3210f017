#include "row_merge.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "merge_rows.h"

namespace nuvel::transfer {
namespace {

// The WebDAV pin belongs with this device's WebDAV address: another device's
// pin names another device's server. A focus session runs on the device it
// was started on: another device's stored round must not resume here.
constexpr std::array<std::string_view, 10> kLocalOnlySettings = {
    "sync_carpeta",       "sync_webdav_url",     "sync_auto_activo",    "sync_webdav_activo",
    "tema_ultimo_valido", "sync_ultimo_resumen", "sync_webdav_usuario", "respaldo_local_ultimo_dia",
    "sync_webdav_huella", "sesion_vuro_activa"};

// Overwrites the local row with every incoming column but "id" and the
// identity, the incoming updated_at among them, so the update trigger keeps
// the sender's change time.
Result<void> update_row(Database& db, const SyncedTable& table, const TableColumns& columns, const Row& row,
                        std::string_view identity) {
  std::string assignments;
  int n = 0;
  for (const RowCell cell : row) {
    if (cell.key == "id" || cell.key == table.identity()) continue;
    // Worded as SQLite words an unknown column in an UPDATE.
    if (!columns.accepts(cell.key)) return Error("no such column: " + std::string(cell.key));
    if (n > 0) assignments += ", ";
    assignments += quote_identifier(cell.key) + " = ?" + std::to_string(++n);
  }
  if (n == 0) return success();
  auto stmt = db.prepare(std::string("UPDATE ") + table.name + " SET " + assignments + " WHERE " + table.identity() +
                         " = ?" + std::to_string(n + 1));
  if (!stmt) return stmt.error();
  int index = 0;
  for (const RowCell cell : row) {
    if (cell.key == "id" || cell.key == table.identity()) continue;
    NUVEL_TRY(bind_row_value(*stmt, ++index, cell.value));
  }
  NUVEL_TRY(stmt->bind(n + 1, identity));
  return stmt->run();
}

Result<void> insert_new_row(Database& db, RowInserter& inserter, const Row& row, const RowMergeOptions& options) {
  if (options.orphan_task_id && row.find("task_id") && !row.text("task_uuid")) {
    RowCopy copy;
    auto inserted = inserter.insert(db, copy.with(row, "task_id", RowValue::of_integer(*options.orphan_task_id)));
    if (!inserted) return inserted.error();
    return success();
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
    NUVEL_TRY(rows_.read(db, sql, {}));
    NUVEL_TRY(deletions_.read(db, "SELECT uuid, borrado_at FROM tombstones WHERE tabla = ?1", table.name));
    deletions_.index_all();
    return success();
  }

  // The local row's change time; nothing when there is no such row.
  Result<std::optional<std::string_view>> row_time(Database& db, const SyncedTable& table, std::string_view identity) {
    if (written_.empty() || !written_.count(identity)) return rows_.find(identity);
    auto asked = local_row_time(db, table, std::string(identity));
    if (!asked) return asked.error();
    if (!*asked) return std::optional<std::string_view>();
    asked_ = std::move(**asked);
    return std::optional<std::string_view>(asked_);
  }
  // The recorded deletion's time; nothing when there is none.
  std::optional<std::string_view> deletion_time(std::string_view identity) { return deletions_.find(identity); }

  void deletion_lifted(std::string_view identity) { deletions_.erase(identity); }
  // The identity is a view into the incoming document, which outlives the index.
  void row_written(std::string_view identity) { written_.insert(identity); }

 private:
  // Pairs of texts read from the database into one buffer. An incoming
  // document lists a table's rows in the order the exporting device stored
  // them, so for a document from an equal folder the next local row is the
  // one asked for; the table by identity is built only when it is not.
  class Times {
   public:
    // Only a stored text can equal an identity bound as text; a time that is
    // not a text reads as the empty text, as query_time reads it.
    Result<void> read(Database& db, const std::string& sql, std::string_view table) {
      auto stmt = db.prepare(sql);
      if (!stmt) return stmt.error();
      if (!table.empty()) NUVEL_TRY(stmt->bind(1, table));
      sqlite3_stmt* raw = stmt->raw();
      for (;;) {
        auto row = stmt->step();
        if (!row) return row.error();
        if (!*row) return success();
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT) continue;
        Entry entry{texts_.size(), 0, 0};
        entry.identity = append_text(raw, 0);
        if (sqlite3_column_type(raw, 1) == SQLITE_TEXT) entry.time = append_text(raw, 1);
        entries_.push_back(entry);
      }
    }

    // The first entry of an identity wins, as the lookup by identity finds it.
    void index_all() {
      for (std::size_t i = next_; i < entries_.size(); ++i) by_identity_.emplace(identity(entries_[i]), i);
      next_ = entries_.size();
      indexed_ = true;
    }

    std::optional<std::string_view> find(std::string_view identity) {
      if (!indexed_ && cursor_ < entries_.size() && this->identity(entries_[cursor_]) == identity)
        return time(entries_[cursor_++]);
      if (!indexed_) index_all();
      const auto at = by_identity_.find(identity);
      if (at == by_identity_.end()) return std::nullopt;
      return time(entries_[at->second]);
    }

    void erase(std::string_view identity) {
      if (!indexed_) index_all();
      by_identity_.erase(identity);
    }

   private:
    struct Entry {
      std::size_t at;        // into texts_: the identity, then the time
      std::size_t identity;  // lengths
      std::size_t time;
    };

    std::size_t append_text(sqlite3_stmt* raw, int column) {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(raw, column));
      texts_.append(data ? data : "", size);
      return size;
    }
    std::string_view identity(const Entry& e) const { return std::string_view(texts_).substr(e.at, e.identity); }
    std::string_view time(const Entry& e) const { return std::string_view(texts_).substr(e.at + e.identity, e.time); }

    std::string texts_;
    std::vector<Entry> entries_;
    std::size_t cursor_ = 0;
    bool indexed_ = false;
    std::size_t next_ = 0;
    std::unordered_map<std::string_view, std::size_t> by_identity_;
  };

  bool read_ = false;
  Times rows_;
  Times deletions_;
  std::unordered_set<std::string_view> written_;
  std::string asked_;
};

}  // namespace

bool is_local_only_setting(std::string_view key) {
  return std::find(kLocalOnlySettings.begin(), kLocalOnlySettings.end(), key) != kLocalOnlySettings.end();
}

std::string_view change_time(const Row& row, std::string_view key) {
  return row.text(key).value_or(std::string_view());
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
                                       std::span<const Row> rows, const RowMergeOptions& options) {
  const bool is_settings = table.kind == TableKind::settings;
  std::uint32_t count = 0;
  LocalIndex local_index;
  RowInserter inserter(columns, "id");
  KeyLookup identity_of(table.identity());
  KeyLookup change_time_of("updated_at");
  for (const Row& row : rows) {
    if (!row.is_object() || row.empty()) continue;
    const std::optional<std::string_view> id_value = identity_of.text(row);
    if (!id_value) continue;
    const std::string_view identity = *id_value;
    if (is_settings && is_local_only_setting(identity)) continue;
    const std::string_view incoming = change_time_of.text(row).value_or(std::string_view());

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
    count = add_count(count, 1);
  }
  return count;
}

}  // namespace nuvel::transfer
