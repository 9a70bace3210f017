#pragma once
// What the schema's tests share: a fresh database, SQL run straight on it,
// and the forms of what the schema stamps.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "core/schema.h"
#include "testkit/testkit.h"

namespace schema_checks {

inline std::unique_ptr<nuvel::Database> fresh_schema() {
  auto db = nuvel::Database::open(":memory:");
  EXPECT_TRUE(db.ok());
  EXPECT_TRUE(nuvel::init_schema(**db).ok());
  return std::move(db.value());
}

inline void exec(nuvel::Database& db, const std::string& sql) {
  auto r = db.execute_batch(sql);
  ASSERT_TRUE(r.ok()) << r.error().text() << " in " << sql;
}

inline const std::regex kUuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// A time stamped "now" by SQLite; with equal clocks it matches to the second.
inline bool is_recent(nuvel::Database& db, const nuvel::Json& value) {
  if (!value.is_string()) return false;
  auto age = nuvel::testkit::query_value(
      db, "SELECT abs(strftime('%s','now') - strftime('%s','" + value.get<std::string>() + "'))");
  return age.is_number_integer() && age.get<std::int64_t>() <= 5;
}

}  // namespace schema_checks
