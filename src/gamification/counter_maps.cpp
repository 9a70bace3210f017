#include "gamification/counter_maps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/json.h"
#include "core/settings.h"
#include "core/text.h"

namespace nuvel::gamification {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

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

// 4 * a * b for non-negative a and b, at most the 64-bit maximum.
std::int64_t four_times(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product) || __builtin_mul_overflow(product, 4, &product)) return kMax;
  return product;
}

}  // namespace

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax : kMin;
  return sum;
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

Result<CounterMap> load_counter_map(Database& db, std::string_view key) {
  auto value = read_setting_checked(db, key);
  if (!value) return value.error();
  return *value ? parse_counter_map(**value) : CounterMap{};
}

Result<void> store_counter_map(Database& db, std::string_view key, const CounterMap& map) {
  return upsert_setting(db, key, write_counter_map(map));
}

std::int64_t read_counter_total(Database& db, std::string_view key) {
  auto map = load_counter_map(db, key);
  return map ? counter_map_total(*map) : 0;
}

void add_to_counter_map(Database& db, std::string_view device_id, std::string_view key, std::int64_t amount) {
  // A failed read counts as the empty map, as every gamification read does.
  auto loaded = load_counter_map(db, key);
  CounterMap map = loaded ? std::move(*loaded) : CounterMap{};
  auto& entry = map[std::string(device_id)];
  entry = saturating_add(entry, amount);
  (void)store_counter_map(db, key, map);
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

std::vector<std::string> read_unlocked_logros(Database& db) {
  const auto value = read_setting(db, kLogrosKey);
  return value ? split_comma_list(*value) : std::vector<std::string>{};
}

void write_unlocked_logros(Database& db, const std::vector<std::string>& held, const std::vector<std::string>& added) {
  std::string joined;
  for (const auto* list : {&held, &added}) {
    for (const auto& id : *list) {
      if (!joined.empty()) joined += ',';
      joined += id;
    }
  }
  write_setting(db, kLogrosKey, joined);
}

Level level_for_xp(std::int64_t xp) {
  // xp < 4L(L+1) exactly when floor(xp/4) < L(L+1), so the level is the
  // smallest L whose L(L+1) exceeds m = floor(xp/4): with s = floor(sqrt(m)),
  // either s or s + 1. No loop over levels.
  if (xp < 8) return Level{};
  const std::uint64_t m = static_cast<std::uint64_t>(xp) / 4;
  auto s = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(m)));
  // The floating root can be one off either way near a perfect square.
  while (s * s > m) --s;
  while ((s + 1) * (s + 1) <= m) ++s;
  const auto level = static_cast<std::int64_t>(s * (s + 1) <= m ? s + 1 : s);
  return Level{level, four_times(level, level - 1), four_times(level, level + 1)};
}

}  // namespace nuvel::gamification
