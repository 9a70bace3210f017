#include "clock_check.h"

#include <optional>
#include <string>
#include <utility>

#include "core/synced_tables.h"

namespace nuvel::transfer {
namespace {

void take_newest(const Json& document, const char* table, const char* key, std::optional<std::string>& newest) {
  const auto rows = document.find(table);
  if (rows == document.end() || !rows->is_array()) return;
  for (const Json& row : *rows) {
    if (!row.is_object()) continue;
    const auto time = row.find(key);
    if (time == row.end() || !time->is_string()) continue;
    const auto& text = time->get_ref<const std::string&>();
    if (!newest || *newest < text) newest = text;
  }
}

}  // namespace

Result<bool> detect_suspicious_clock(Database& db, const Json& document) {
  if (!document.is_object()) return false;
  std::optional<std::string> newest;
  for (const SyncedTable& table : kSyncedTables)
    if (table.has_updated_at()) take_newest(document, table.name, "updated_at", newest);
  take_newest(document, kTombstonesTable, "borrado_at", newest);
  if (!newest) return false;

  auto stmt = db.prepare("SELECT datetime('now', ?1)");
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind(1, "+" + std::to_string(kClockMarginHours) + " hours"));
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return Error("datetime('now') answered no row");
  auto limit = stmt->text(0);
  if (!limit) return limit.error();
  return *limit < *newest;
}

}  // namespace nuvel::transfer
