#include "gamification_merge.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "core/text.h"
#include "gamification/counter_maps.h"
#include "row_merge.h"

namespace nuvel::transfer {
namespace {

using gamification::CounterMap;

// Raises each entry of the local map to the incoming one where that is
// larger; a device unknown here enters at 0 and rises like any other entry.
// Answers whether some entry rose, so a second merge writes nothing.
bool raise_counter_map(CounterMap& local, const std::string& incoming) {
  bool rose = false;
  for (const auto& [device, n] : gamification::parse_counter_map(incoming)) {
    auto& entry = local[device];
    if (n > entry) {
      entry = n;
      rose = true;
    }
  }
  return rose;
}

std::optional<std::string> merge_logros(const std::optional<std::string>& local, const std::string& incoming) {
  std::set<std::string> items;
  for (auto& id : gamification::split_comma_list(local.value_or(""))) items.insert(std::move(id));
  const std::size_t before = items.size();
  for (auto& id : gamification::split_comma_list(incoming)) items.insert(std::move(id));
  if (items.size() == before) return std::nullopt;
  std::string joined;
  for (const auto& id : items) {
    if (!joined.empty()) joined += ',';
    joined += id;
  }
  return joined;
}

std::optional<std::string> merge_streak(const std::optional<std::string>& local, const std::string& incoming) {
  const std::int64_t mine = local ? parse_i64_strict(*local).value_or(0) : 0;
  const std::int64_t theirs = parse_i64_strict(incoming).value_or(0);
  if (theirs <= mine) return std::nullopt;
  return std::to_string(theirs);
}

std::optional<std::string> merge_day(const std::optional<std::string>& local, const std::string& incoming) {
  if (!(local.value_or("") < incoming)) return std::nullopt;
  return incoming;
}

// The new value of a key, or nothing when the local value stays.
std::optional<std::string> merged_value(const std::string& key, const std::optional<std::string>& local,
                                        const std::string& incoming) {
  if (key == "gam_logros") return merge_logros(local, incoming);
  if (key == "gam_streak" || key == "gam_best_streak") return merge_streak(local, incoming);
  return merge_day(local, incoming);
}

}  // namespace

Result<std::uint32_t> merge_gamification_rows(Database& db, const std::vector<const Json*>& rows) {
  std::uint32_t writes = 0;
  for (const Json* element : rows) {
    const Json& row = *element;
    if (!row.is_object()) continue;
    const auto key = row.find("key");
    const auto value = row.find("value");
    if (key == row.end() || value == row.end() || !key->is_string() || !value->is_string()) continue;
    const auto& name = key->get_ref<const std::string&>();
    if (!gamification::is_gamification_key(name)) continue;

    auto deleted_at = local_tombstone_time(db, "settings", name);
    if (!deleted_at) return deleted_at.error();
    if (*deleted_at && !(**deleted_at < change_time(row, "updated_at"))) continue;

    const auto& incoming = value->get_ref<const std::string&>();
    if (gamification::is_counter_map_key(name)) {
      auto map = gamification::load_counter_map(db, name);
      if (!map) return map.error();
      if (!raise_counter_map(*map, incoming)) continue;
      NUVEL_TRY(gamification::store_counter_map(db, name, *map));
    } else {
      auto local = read_setting_checked(db, name);
      if (!local) return local.error();
      const auto next = merged_value(name, *local, incoming);
      if (!next) continue;
      NUVEL_TRY(upsert_setting(db, name, *next));
    }
    if (writes < UINT32_MAX) ++writes;
  }
  return writes;
}

}  // namespace nuvel::transfer
