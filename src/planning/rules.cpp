/*
 * Turns effort words into minutes and adapts those minutes to measured times. Learning reads the
 * value stored for an effort, falls back to its default, blends in the new measurement and stores
 * the result under the same settings key, so each call builds on the last.
 */
#include "rules.h"

#include <algorithm>

#include "core/settings.h"
#include "core/text.h"

namespace nuvel::planning {

std::optional<std::string> normalize_ambito(std::optional<std::string> ambito) {
  if (!ambito || trim(*ambito).empty()) return std::nullopt;
  return ambito;
}

std::int64_t default_duration(std::string_view esfuerzo) {
  if (esfuerzo == "baja") return 5;
  if (esfuerzo == "alta") return 60;
  return 20;
}

bool is_effort_level(std::string_view esfuerzo) {
  return esfuerzo == "baja" || esfuerzo == "media" || esfuerzo == "alta";
}

std::int64_t clamp_minutes(std::int64_t minutes) { return std::clamp(minutes, kMinMinutes, kMaxMinutes); }

std::string learned_duration_key(std::string_view esfuerzo) { return "learn_" + std::string(esfuerzo); }

std::optional<std::int64_t> read_learned_duration(Database& db, std::string_view esfuerzo) {
  auto value = read_setting(db, learned_duration_key(esfuerzo));
  if (!value) return std::nullopt;
  return parse_i64_strict(*value);
}

std::int64_t next_learned_value(std::int64_t old_value, std::int64_t minutes) {
  // Outside this window the result is pinned to 1 or 240 anyway; narrowing
  // first keeps 3 * old from overflowing for any stored value.
  const std::int64_t old_in_range = std::clamp<std::int64_t>(old_value, -1000, 1000);
  const std::int64_t m = clamp_minutes(minutes);
  // The old value weighs three parts, the new one a single part: 20 and 60 give 120 / 4 = 30. The
  // division truncates, so 20 and 23 give 83 / 4 = 20, unchanged.
  return clamp_minutes((3 * old_in_range + m) / 4);
}

Result<void> learn_duration(Database& db, std::string_view esfuerzo, std::int64_t minutes) {
  // An effort text outside the three levels learns too, under its own key, starting from 20.
  const std::int64_t old_value = read_learned_duration(db, esfuerzo).value_or(default_duration(esfuerzo));
  const std::int64_t learned = next_learned_value(old_value, minutes);
  return upsert_setting(db, learned_duration_key(esfuerzo), std::to_string(learned));
}

}  // namespace nuvel::planning
