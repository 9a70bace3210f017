#pragma once
// Experience points and activity counters are kept per device, as a counter
// map: a JSON object from device id to integer. A device only adds to its own
// entry, so two devices that exchange their data never lose each other's
// work: a merge keeps, per device, the larger value.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/result.h"
#include "gamification/keys.h"

namespace nuvel::gamification {

using CounterMap = std::map<std::string, std::int64_t>;

// The entry that holds a count carried over from the single-integer form of
// older data; no device adds to it.
inline constexpr std::string_view kLegacyEntry = "legacy";

// Never fails. A JSON object (JSON white space around it, nothing else) whose
// every member is an integer in the signed 64-bit range gives its members, a
// repeated name keeping its last value; otherwise the whole text read as a
// strict signed 64-bit integer gives the single entry "legacy" when it is not
// 0; anything else is the empty map.
CounterMap parse_counter_map(std::string_view text);

// The sum of the entries; it saturates at the ends of the 64-bit range
// rather than wrapping, so a corrupt huge entry cannot turn a total negative.
std::int64_t counter_map_total(const CounterMap& map);

// Compact JSON: {"name":123,...} without blanks.
std::string write_counter_map(const CounterMap& map);

// The map stored under `key`: empty when the key has no row or its value is
// unreadable; an error only when the database fails. Gamification drops the
// error, the merge stops on it; both read and write maps through this pair.
Result<CounterMap> load_counter_map(Database& db, std::string_view key);
Result<void> store_counter_map(Database& db, std::string_view key, const CounterMap& map);

// The total stored under `key`; 0 when the key is missing or unreadable.
std::int64_t read_counter_total(Database& db, std::string_view key);

// Adds `amount` to this device's entry of the map under `key`, creating the
// entry (and the map) at 0 when missing, and writes the whole map back. The
// entry saturates rather than wraps. Failures are silent, like every
// gamification settings write.
void add_to_counter_map(Database& db, std::string_view device_id, std::string_view key, std::int64_t amount);

// The pieces of a text between commas, in order, untrimmed, empty pieces left
// out: the form of the held achievement list.
std::vector<std::string> split_comma_list(std::string_view text);

// The held achievement ids of `gam_logros`, in the order they were gained,
// duplicates kept; empty when missing or on any failure.
std::vector<std::string> read_unlocked_logros(Database& db);
// Rewrites `gam_logros` as `held` followed by `added`. Failures are silent.
void write_unlocked_logros(Database& db, const std::vector<std::string>& held, const std::vector<std::string>& added);

// The level curve: level L spans the totals from 4L(L-1) up to, not
// including, 4L(L+1). XP never resets at a level.
struct Level {
  std::int64_t level = 1;
  std::int64_t level_xp = 0;       // where this level starts
  std::int64_t next_level_xp = 8;  // where the next one starts; saturates at the 64-bit maximum
};
// Any total below 8, a negative one included, is level 1.
Level level_for_xp(std::int64_t xp);

// Addition that stops at the ends of the 64-bit range instead of wrapping.
std::int64_t saturating_add(std::int64_t a, std::int64_t b);

}  // namespace nuvel::gamification
