/*
 * Reads and writes the settings table, one value per key. Reads go through query_setting, and
 * writes through upsert_setting. Functions that take a Database use the connection as given, while
 * get_setting and set_setting first lock the one in the application state and pass on a failed
 * lock as their error.
 */
#include "core/settings.h"

#include "core/commands.h"
#include "core/estado_app.h"
#include "core/text.h"

namespace nuvel {
namespace {

constexpr const char* kSelect = "SELECT value FROM settings WHERE key = ?1";
// For an existing key only value is assigned; updated_at is left to the schema's triggers.
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2";

// `other_types_absent`: a value stored as anything but text reads as no value
// rather than as a type error.
Result<std::optional<std::string>> query_setting(Database& db, std::string_view key, bool other_types_absent) {
  auto stmt = db.prepare(kSelect);
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind(1, key));
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row || (other_types_absent && stmt->column_type(0) != SQLITE_TEXT)) return std::optional<std::string>();
  auto value = stmt->text(0);
  if (!value) return value.error();
  return std::optional<std::string>(std::move(*value));
}

}  // namespace

// A failed query also gives nothing here, so a caller that must tell it from a missing key needs
// read_setting_checked.
std::optional<std::string> read_setting(Database& db, std::string_view key) {
  auto value = query_setting(db, key, false);
  return value ? std::move(*value) : std::nullopt;
}

Result<std::optional<std::string>> read_setting_checked(Database& db, std::string_view key) {
  return query_setting(db, key, true);
}

// Missing, unreadable and malformed values all read as 0: "12" gives 12, but " 12" and "12.5" give
// 0.
std::int64_t read_int_setting(Database& db, std::string_view key) {
  auto value = read_setting(db, key);
  if (!value) return 0;
  return parse_i64_strict(*value).value_or(0);
}

bool write_setting(Database& db, std::string_view key, std::string_view value) {
  return upsert_setting(db, key, value).ok();
}

Result<void> upsert_setting(Database& db, std::string_view key, std::string_view value) {
  return db.execute(kUpsert, key, value);
}

Result<std::optional<std::string>> get_setting(EstadoApp& state, const std::string& key) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return query_setting(**db, key, false);
}

Result<void> set_setting(EstadoApp& state, const std::string& key, const std::string& value) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return upsert_setting(**db, key, value);
}

}  // namespace nuvel
