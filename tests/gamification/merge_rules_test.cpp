// The merge rules of the gamification keys as plain functions: each only
// ever raises the local value, and answers nothing when the local value
// stays, so a second merge of the same data writes nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gamification/merge_rules.h"

using namespace nuvel::gamification;

TEST(MergeRules, EachRuleRaisesOrKeepsTheLocalValue) {
  struct Case {
    MergeRule rule;
    std::optional<std::string> local;
    std::string incoming;
    std::optional<std::string> merged;  // nothing: the local value stays
  };
  const Case cases[] = {
      {MergeRule::union_of_ids, std::nullopt, "b,a", "a,b"},
      {MergeRule::union_of_ids, "x,a", "a,c,,c", "a,c,x"},
      {MergeRule::union_of_ids, "a,b", "b", std::nullopt},
      {MergeRule::union_of_ids, "a", "", std::nullopt},
      {MergeRule::larger_number, "3", "5", "5"},
      {MergeRule::larger_number, "5", "3", std::nullopt},
      {MergeRule::larger_number, "junk", "2", "2"},
      {MergeRule::larger_number, std::nullopt, "0", std::nullopt},
      {MergeRule::larger_number, "1", " 7", std::nullopt},  // not a strict integer: counts as 0
      {MergeRule::later_day, "2026-01-02", "2026-01-01", std::nullopt},
      {MergeRule::later_day, std::nullopt, "2026-01-01", "2026-01-01"},
      {MergeRule::later_day, "2026-01-01", "2026-01-01", std::nullopt},
      {MergeRule::change_time, "a", "b", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(merged_value(c.rule, c.local, c.incoming), c.merged) << c.local.value_or("(none)") << " " << c.incoming;
}

TEST(MergeRules, CounterMapsRiseEntryByEntry) {
  CounterMap local{{"A", 5}, {"B", 2}};
  EXPECT_TRUE(raise_counter_map(local, R"({"A":3,"B":4,"C":0})"));
  EXPECT_EQ(local, (CounterMap{{"A", 5}, {"B", 4}, {"C", 0}}));
  EXPECT_FALSE(raise_counter_map(local, R"({"A":5,"B":4})"));
  EXPECT_FALSE(raise_counter_map(local, "garbage"));
  // A plain number of older data is the "legacy" entry.
  EXPECT_TRUE(raise_counter_map(local, "9"));
  EXPECT_EQ(local.at("legacy"), 9);
}
