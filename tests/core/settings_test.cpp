/*
 * Settings are written and read both through the app's commands and through the helper functions,
 * on a Backend made anew for each test. The two routes differ on failure: the helpers answer with
 * an absent value, 0 or false, while the commands return the error's text.
 */
#include <gtest/gtest.h>

#include "core/settings.h"
#include "testkit/testkit.h"

using namespace nuvel;
using testkit::Backend;
using testkit::query_value;

TEST(Settings, GetAndSetThroughTheCommands) {
  Backend app;
  // A missing key gives null, while a stored empty string comes back as an empty string, so
  // callers can tell the two apart.
  EXPECT_TRUE(app.ok("get_setting", {{"key", "nunca"}}).is_null());
  EXPECT_TRUE(app.ok("set_setting", {{"key", "vacio"}, {"value", ""}}).is_null());
  EXPECT_EQ(app.ok("get_setting", {{"key", "vacio"}}), "");
  // Keys and values are used exactly as they arrive.
  app.ok("set_setting", {{"key", " Tema "}, {"value", " {\"a\": 1} "}});
  EXPECT_EQ(app.ok("get_setting", {{"key", " Tema "}}), " {\"a\": 1} ");
  EXPECT_TRUE(app.ok("get_setting", {{"key", "Tema"}}).is_null());
  EXPECT_EQ(app.ok("get_setting", {{"key", "history_protection"}}), "3");
}

// Whatever is not a whole signed decimal reads as 0, as does a missing row, so the result alone
// does not tell a stored 0 from a bad value. One past INT64_MAX also gives 0; it is not clamped.
TEST(Settings, ReadIntSettingIsStrict) {
  Backend app;
  Database& db = app.db();
  struct Case {
    const char* value;
    std::int64_t expected;
  } cases[] = {
      {"42", 42},
      {"+42", 42},
      {"-7", -7},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"", 0},
      {"+", 0},
      {"-", 0},
      {" 42", 0},
      {"42 ", 0},
      {"4.2", 0},
      {"1e3", 0},
      {"0x10", 0},
      {"9223372036854775808", 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(write_setting(db, "n", c.value));
    EXPECT_EQ(read_int_setting(db, "n"), c.expected) << c.value;
  }
  EXPECT_EQ(read_int_setting(db, "sin fila"), 0);
  EXPECT_FALSE(read_setting(db, "sin fila").has_value());
}

TEST(Settings, ReadSettingTreatsAnUnreadableValueAsAbsent) {
  Backend app;
  Database& db = app.db();
  // A blob stays a blob even in a text column, so plain SQL can plant a value the text reader
  // refuses.
  ASSERT_TRUE(db.execute_batch("INSERT INTO settings (key, value) VALUES ('blob', x'00ff')").ok());
  EXPECT_FALSE(read_setting(db, "blob").has_value());
  EXPECT_EQ(read_int_setting(db, "blob"), 0);
  // The command reports the failure instead of hiding it.
  EXPECT_EQ(app.err("get_setting", {{"key", "blob"}}), "Invalid column type Blob at index: 0, name: value");
}

TEST(Settings, SameValueTwiceStillMovesTheTime) {
  Backend app;
  Database& db = app.db();
  ASSERT_TRUE(write_setting(db, "k", "v"));
  // Stamps have a resolution of one second, so without this old time two quick writes could carry
  // equal stamps and the check would prove nothing.
  ASSERT_TRUE(db.execute_batch("UPDATE settings SET updated_at = '2000-01-01 00:00:00' WHERE key = 'k'").ok());
  app.ok("set_setting", {{"key", "k"}, {"value", "v"}});
  EXPECT_NE(query_value(db, "SELECT updated_at FROM settings WHERE key = 'k'"), "2000-01-01 00:00:00");
}

TEST(Settings, WriteSettingReportsFailure) {
  Backend app;
  Database& db = app.db();
  // The trigger aborts the insert before a row exists; its message is what the command must hand
  // back unchanged.
  ASSERT_TRUE(db.execute_batch(
                    "CREATE TRIGGER no_writes BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'read-only'); END;")
                  .ok());
  EXPECT_FALSE(write_setting(db, "k", "v"));
  EXPECT_EQ(app.err("set_setting", {{"key", "k"}, {"value", "v"}}), "read-only");
}
