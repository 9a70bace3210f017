/*
 * Checks the text forms in which gamification settings are stored, and the arithmetic on them.
 * Counter maps are parsed, totalled and written from literals first, then changed through a test
 * database whose rows are read back with SQL, so the stored text is checked too. Comma lists
 * follow the same path, from plain splitting to the held achievements. The level curve needs no
 * storage and is tested by a table of boundaries and by an independent integer loop. Each test
 * sets up its own data, so their order does not matter.
 */
#include "gamification/counter_maps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace nuvel::gamification {
namespace {

// Refused text and a valid empty object both give an empty map, so an empty expected value covers
// either.
struct ParseCase {
  std::string text;
  CounterMap expected;
};

// Parsing is all or nothing: one bad value, as in b being 0.5, drops the good entry a as well. A
// repeated key keeps its last value. A plain whole number becomes the entry legacy, except zero,
// which gives no entry; blanks are accepted around an object but not around a plain number.
TEST(CounterMap, ParsesOnlyTheStrictForms) {
  const std::vector<ParseCase> cases = {
      {"{}", {}},
      {" \t\r\n{\"a\":1,\"b\":-2}\n ", {{"a", 1}, {"b", -2}}},
      {"{\"a\":1,\"a\":5}", {{"a", 5}}},
      {"{\"a\":9223372036854775807,\"b\":-9223372036854775808}",
       {{"a", 9223372036854775807LL}, {"b", -9223372036854775807LL - 1}}},
      {"{\"a\":9223372036854775808}", {}},
      {"{\"a\":1.0}", {}},
      {"{\"a\":1e2}", {}},
      {"{\"a\":\"1\"}", {}},
      {"{\"a\":true}", {}},
      {"{\"a\":null}", {}},
      {"{\"a\":[1]}", {}},
      {"{\"a\":{}}", {}},
      {"{\"a\":1,\"b\":0.5}", {}},
      {"{\"a\":1} x", {}},
      {"{\"a\":1}{}", {}},
      {"\xEF\xBB\xBF{\"a\":1}", {}},
      {"[1,2]", {}},
      {"\"12\"", {}},
      {"12", {{"legacy", 12}}},
      {"+12", {{"legacy", 12}}},
      {"-3", {{"legacy", -3}}},
      {"40", {{"legacy", 40}}},
      {"0", {}},
      {"-0", {}},
      {"", {}},
      {"abc", {}},
      {"5.0", {}},
      {" 5", {}},
      {"5 ", {}},
      {"-", {}},
      {"+", {}},
      {"12345678901234567890", {}},
      {"{\"a\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_counter_map(c.text), c.expected) << "text: " << c.text;
}

TEST(CounterMap, TotalsSumEntriesAndSaturate) {
  EXPECT_EQ(counter_map_total({}), 0);
  EXPECT_EQ(counter_map_total({{"a", 1}, {"b", -2}}), -1);
  EXPECT_EQ(counter_map_total({{"a", 9223372036854775807LL}, {"b", 5}}), 9223372036854775807LL);
  // The sum would fall 4 below the smallest 64-bit value and is held there. That limit is written
  // as a subtraction because its digits without the sign do not fit in a long long.
  EXPECT_EQ(counter_map_total({{"a", -9223372036854775807LL}, {"b", -5}}), -9223372036854775807LL - 1);
}

TEST(CounterMap, WritesCompactJsonThatReadsBack) {
  EXPECT_EQ(write_counter_map({}), "{}");
  const CounterMap map{{"legacy", 40}, {"0123abcd", -7}, {"with \"quote\"", 3}};
  const std::string text = write_counter_map(map);
  // Keys come out sorted, not in the order given above, so equal maps give equal text.
  EXPECT_EQ(text, "{\"0123abcd\":-7,\"legacy\":40,\"with \\\"quote\\\"\":3}");
  EXPECT_EQ(parse_counter_map(text), map);
}

TEST(CounterMap, GamificationKeysAreExactlyTheFourteen) {
  for (auto key : kGamificationKeys) EXPECT_TRUE(is_gamification_key(key)) << key;
  for (const char* key : {"gam_xp_v2", "gam_contadores_v3", "gam_", "GAM_XP", "gam_c_tasks", "", "gam_xp "})
    EXPECT_FALSE(is_gamification_key(key)) << key;
  EXPECT_TRUE(is_counter_map_key("gam_c_animo"));
  // These keys hold a comma list and a single number. The latter matters because parse_counter_map
  // would accept a streak as a legacy count.
  EXPECT_FALSE(is_counter_map_key("gam_logros"));
  EXPECT_FALSE(is_counter_map_key("gam_streak"));
}

TEST(CommaList, DropsEmptyPiecesAndKeepsBlanks) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split_comma_list(""), V{});
  EXPECT_EQ(split_comma_list(","), V{});
  EXPECT_EQ(split_comma_list("b,,a,"), (V{"b", "a"}));
  EXPECT_EQ(split_comma_list(",x,,x"), (V{"x", "x"}));
  EXPECT_EQ(split_comma_list("a, b"), (V{"a", " b"}));
}

TEST(CounterMapStore, AddsToTheOwnEntryOnly) {
  testkit::Backend app;
  Database& db = app.db();
  // Adding 0 still creates the row and the device's entry.
  add_to_counter_map(db, "dev", "gam_c_task", 0);
  EXPECT_EQ(testkit::query_value(db, "SELECT value FROM settings WHERE key = 'gam_c_task'"), "{\"dev\":0}");

  // Older data held a plain count.
  ASSERT_TRUE(
      db.execute("INSERT INTO settings (key, value) VALUES ('gam_xp', '40') "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
  add_to_counter_map(db, "dev", "gam_xp", 3);
  EXPECT_EQ(
      parse_counter_map(testkit::query_value(db, "SELECT value FROM settings WHERE key = 'gam_xp'").get<std::string>()),
      (CounterMap{{"legacy", 40}, {"dev", 3}}));
  EXPECT_EQ(read_counter_total(db, "gam_xp"), 43);
  EXPECT_EQ(read_counter_total(db, "gam_c_note"), 0);

  ASSERT_TRUE(db.execute("UPDATE settings SET value = 'garbage' WHERE key = 'gam_xp'"));
  // Unreadable text counts as an empty map, so the addition starts again from 0 and the total is
  // 2, not an error.
  add_to_counter_map(db, "dev", "gam_xp", 2);
  EXPECT_EQ(read_counter_total(db, "gam_xp"), 2);
}

// Level n starts at 4n(n-1) points and ends just before 4n(n+1): level 5 runs from 80 to 119.
// Negative totals are treated as level 1.
TEST(LevelCurve, BoundariesAndExtremes) {
  struct Case {
    std::int64_t xp, level, level_xp, next_level_xp;
  } cases[] = {
      {-5, 1, 0, 8},
      {INT64_MIN, 1, 0, 8},
      {0, 1, 0, 8},
      {7, 1, 0, 8},
      {8, 2, 8, 24},
      {23, 2, 8, 24},
      {24, 3, 24, 48},
      {79, 4, 48, 80},
      {80, 5, 80, 120},
      {360, 10, 360, 440},
      {439, 10, 360, 440},
      {2400, 25, 2400, 2600},
      {9800, 50, 9800, 10200},
      {10199, 50, 9800, 10200},
      {10200, 51, 10200, 10608},
      // Perfect squares of floor(xp/4) and one either side, where a floating
      // root is most likely to be off by one.
      {4 * 1000000LL * 1000000LL - 1, 1000000, 4 * 1000000LL * 999999LL, 4 * 1000000LL * 1000001LL},
      {4 * 1000000LL * 1000001LL, 1000001, 4 * 1000001LL * 1000000LL, 4 * 1000001LL * 1000002LL},
      {4 * 1518500249LL * 1518500249LL, 1518500249, 4 * 1518500249LL * 1518500248LL, 4 * 1518500249LL * 1518500250LL},
      // The last level has no end inside the 64-bit range.
      {INT64_MAX, 1518500250, 4 * 1518500250LL * 1518500249LL, INT64_MAX},
  };
  for (const auto& c : cases) {
    const Level l = level_for_xp(c.xp);
    EXPECT_EQ(l.level, c.level) << c.xp;
    EXPECT_EQ(l.level_xp, c.level_xp) << c.xp;
    EXPECT_EQ(l.next_level_xp, c.next_level_xp) << c.xp;
    // The first clause lets negative totals through, which lie below level_xp 0; the last one
    // covers the top level, where xp equals the capped end.
    EXPECT_TRUE(c.xp < 8 || (l.level_xp <= c.xp && c.xp < l.next_level_xp) || l.next_level_xp == INT64_MAX) << c.xp;
  }
}

TEST(LevelCurve, AgreesWithTheDefinitionForEveryTotalUpToAMillion) {
  // The level carries over between totals, as it can only rise with xp. The loop uses whole
  // numbers and no root, so it cannot share a rounding error with a root-based result.
  std::int64_t level = 1;
  for (std::int64_t xp = 0; xp <= 1000000; ++xp) {
    while (!(xp < 4 * level * (level + 1))) ++level;
    ASSERT_EQ(level_for_xp(xp).level, level) << xp;
  }
}

TEST(HeldLogros, ReadInOrderAndRewrittenWhole) {
  testkit::Backend app;
  Database& db = app.db();
  EXPECT_TRUE(read_unlocked_logros(db).empty());
  ASSERT_TRUE(db.execute("INSERT INTO settings (key, value) VALUES ('gam_logros', 'b,, a,b,')"));
  EXPECT_EQ(read_unlocked_logros(db), (std::vector<std::string>{"b", " a", "b"}));
  // The new ids are joined after the held ones. Empty pieces vanish in the rewrite, while the
  // repeated b and the blank before a survive.
  write_unlocked_logros(db, read_unlocked_logros(db), {"c"});
  EXPECT_EQ(testkit::query_value(db, "SELECT value FROM settings WHERE key = 'gam_logros'"), "b, a,b,c");
}

}  // namespace
}  // namespace nuvel::gamification
