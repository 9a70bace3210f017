/*
 * Reduces the change times of all the document's synced tables and tombstones to one newest text,
 * so at most one query is needed to judge it.
 */
#include "clock_check.h"

#include <optional>
#include <string>
#include <utility>

#include "core/synced_tables.h"

namespace nuvel::transfer {
namespace {

void take_newest(const BackupRows& document, const char* table, std::string_view key, NewestChange& newest) {
  KeyLookup lookup(key);
  RowCursor rows = document.cursor(table);
  while (const Row* row = rows.next())
    if (const std::optional<std::string_view> text = lookup.text(*row)) newest.see(*text);
}

}  // namespace

Result<bool> NewestChange::ahead(Database& db) const {
  if (!newest_) return false;
  auto limit = query_text(db, "SELECT datetime('now', ?1)", "+" + std::to_string(kClockMarginHours) + " hours");
  if (!limit) return limit.error();
  // Compares bytes, which matches time order for texts shaped like SQLite's UTC "YYYY-MM-DD
  // HH:MM:SS"; a time exactly at the limit is not ahead.
  return std::string_view(*limit) < *newest_;
}

Result<bool> detect_suspicious_clock(Database& db, const BackupRows& document) {
  NewestChange newest;
  for (const SyncedTable& table : kSyncedTables)
    if (table.has_updated_at()) take_newest(document, table.name, "updated_at", newest);
  // Shares the same maximum, so a deletion alone can put the document ahead.
  take_newest(document, kTombstonesTable, "borrado_at", newest);
  return newest.ahead(db);
}

}  // namespace nuvel::transfer
