#include "gamification/counter_maps.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/json.h"
#include "core/settings.h"
#include "core/text.h"

namespace nuvel::gamification {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax : kMin;
  return sum;
}

// The strict object form; nothing when the text is anything else.
std::optional<CounterMap> parse_object_form(std::string_view text) {
  // The JSON reader would skip a byte-order mark; the stored form never has
  // one, and a text that starts with one is not "white space, an object".
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  // Member values must be integers, so one level of nesting is all a valid
  // map can have; a deeper text is refused without building it.
  auto parsed = parse_json(text, 1);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  CounterMap map;
  for (const auto& [name, value] : parsed->items()) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
      map[name] = value.get<std::int64_t>();
    } else if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(kMax)) return std::nullopt;
      map[name] = static_cast<std::int64_t>(n);
    } else {
      return std::nullopt;
    }
  }
  return map;
}

}  // namespace

bool is_gamification_key(std::string_view key) {
  return std::find(kGamificationKeys.begin(), kGamificationKeys.end(), key) != kGamificationKeys.end();
}

bool is_counter_map_key(std::string_view key) {
  return std::find(kCounterMapKeys.begin(), kCounterMapKeys.end(), key) != kCounterMapKeys.end();
}

CounterMap parse_counter_map(std::string_view text) {
  if (auto map = parse_object_form(text)) return std::move(*map);
  const auto number = parse_i64_strict(text);
  if (number && *number != 0) return CounterMap{{std::string(kLegacyEntry), *number}};
  return {};
}

std::int64_t counter_map_total(const CounterMap& map) {
  std::int64_t total = 0;
  for (const auto& [name, value] : map) total = saturating_add(total, value);
  return total;
}

std::string write_counter_map(const CounterMap& map) {
  Json object = Json::object();
  for (const auto& [name, value] : map) object[name] = value;
  return dump_compact(object);
}

std::int64_t read_counter_total(Database& db, std::string_view key) {
  const auto value = read_setting(db, key);
  return value ? counter_map_total(parse_counter_map(*value)) : 0;
}

void add_to_counter_map(Database& db, std::string_view device_id, std::string_view key, std::int64_t amount) {
  const auto value = read_setting(db, key);
  CounterMap map = value ? parse_counter_map(*value) : CounterMap{};
  auto& entry = map[std::string(device_id)];
  entry = saturating_add(entry, amount);
  write_setting(db, key, write_counter_map(map));
}

std::vector<std::string> split_comma_list(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (comma > start) pieces.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

}  // namespace nuvel::gamification
