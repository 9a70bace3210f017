#include "row_merge.h"

#include <algorithm>
#include <array>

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

Result<void> insert_new_row(Database& db, const TableColumns& columns, const Json& row,
                            const RowMergeOptions& options) {
  if (options.orphan_task_id && row.contains("task_id")) {
    const auto task_uuid = row.find("task_uuid");
    if (task_uuid == row.end() || !task_uuid->is_string()) {
      Json copy = row;
      copy["task_id"] = *options.orphan_task_id;
      auto inserted = insert_json_row(db, columns, copy, "id");
      if (!inserted) return inserted.error();
      return success();
    }
  }
  auto inserted = insert_json_row(db, columns, row, "id");
  if (!inserted) return inserted.error();
  return success();
}

}  // namespace

bool is_local_only_setting(std::string_view key) {
  return std::find(kLocalOnlySettings.begin(), kLocalOnlySettings.end(), key) != kLocalOnlySettings.end();
}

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
  for (const Json* element : rows) {
    const Json& row = *element;
    if (!row.is_object() || row.empty()) continue;
    const auto id_value = row.find(table.identity());
    if (id_value == row.end() || !id_value->is_string()) continue;
    const std::string& identity = id_value->get_ref<const std::string&>();
    if (is_settings && is_local_only_setting(identity)) continue;
    const std::string incoming = change_time(row, "updated_at");

    auto deleted_at = local_tombstone_time(db, table.name, identity);
    if (!deleted_at) return deleted_at.error();
    // A deletion holds unless the row changed strictly after it; a row that
    // did lifts it, whether or not the local row then takes the change.
    if (*deleted_at) {
      if (!table.has_updated_at() || !(**deleted_at < incoming)) continue;
      NUVEL_TRY(db.execute("DELETE FROM tombstones WHERE tabla = ?1 AND uuid = ?2", table.name, identity));
    }

    auto local = local_row_time(db, table, identity);
    if (!local) return local.error();
    const bool insert = !*local;
    const bool update = !insert && table.has_updated_at() && **local < incoming;
    if (!insert && !update) continue;
    if (insert) {
      NUVEL_TRY(insert_new_row(db, columns, row, options));
    } else {
      NUVEL_TRY(update_row(db, table, columns, row, identity));
    }
    count = add_saturating(count, 1);
  }
  return count;
}

}  // namespace nuvel::transfer
