#include "clock_check.h"

#include <optional>
#include <string>
#include <utility>

#include "core/synced_tables.h"

namespace nuvel::transfer {
namespace {

void take_newest(const BackupRows& document, const char* table, std::string_view key,
                 std::optional<std::string_view>& newest) {
  KeyLookup lookup(key);
  for (const Row& row : document.rows(table)) {
    const std::optional<std::string_view> text = lookup.text(row);
    if (text && (!newest || *newest < *text)) newest = *text;
  }
}

}  // namespace

Result<bool> detect_suspicious_clock(Database& db, const Json& document) {
  return detect_suspicious_clock(db, BackupRows::of(document));
}

Result<bool> detect_suspicious_clock(Database& db, const BackupRows& document) {
  std::optional<std::string_view> newest;
  for (const SyncedTable& table : kSyncedTables)
    if (table.has_updated_at()) take_newest(document, table.name, "updated_at", newest);
  take_newest(document, kTombstonesTable, "borrado_at", newest);
  if (!newest) return false;

  auto limit = query_text(db, "SELECT datetime('now', ?1)", "+" + std::to_string(kClockMarginHours) + " hours");
  if (!limit) return limit.error();
  return std::string_view(*limit) < *newest;
}

}  // namespace nuvel::transfer
