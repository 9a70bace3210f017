#pragma once
// The settings store: the key-value part of the database. Every value is a
// text; what a key means belongs to the subsystem that uses it. The functions
// take a connection the caller has already locked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"

namespace nuvel {

// The value, or nothing when the key has no row or anything fails.
std::optional<std::string> read_setting(Database& db, std::string_view key);
// The same read for callers that must stop when the database fails: nothing
// when the key has no row or holds no text, an error only for a failed query.
Result<std::optional<std::string>> read_setting_checked(Database& db, std::string_view key);
// The value as a strict signed 64-bit integer; 0 when absent or unreadable.
std::int64_t read_int_setting(Database& db, std::string_view key);
// Inserts or replaces; answers whether it succeeded.
bool write_setting(Database& db, std::string_view key, std::string_view value);
// The same upsert, answering the database's error.
Result<void> upsert_setting(Database& db, std::string_view key, std::string_view value);

}  // namespace nuvel
