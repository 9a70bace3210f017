#include "gamification_merge.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/text.h"
#include "gamification/counter_maps.h"
#include "row_merge.h"

namespace nuvel::transfer {
namespace {

using gamification::CounterMap;

Result<std::optional<std::string>> read_local(Database& db, const std::string& key) {
  auto stmt = db.prepare("SELECT value FROM settings WHERE key = ?1");
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind(1, key));
  auto row = stmt->step();
  if (!row) return row.error();
  // A value that is not a text reads as absent, as every settings reader does.
  if (!*row || stmt->column_type(0) != SQLITE_TEXT) return std::optional<std::string>();
  auto text = stmt->text(0);
  if (!text) return text.error();
  return std::optional<std::string>(std::move(*text));
}

// The new value of a key, or nothing when the local value stays.
// A device unknown here enters at 0 and rises like any other entry; the map
// is written only when some entry rose, so a second merge writes nothing.
std::optional<std::string> merge_counter_map(const std::optional<std::string>& local, const std::string& incoming) {
  CounterMap merged = local ? gamification::parse_counter_map(*local) : CounterMap{};
  bool rose = false;
  for (const auto& [device, n] : gamification::parse_counter_map(incoming)) {
    auto& entry = merged[device];
    if (n > entry) {
      entry = n;
      rose = true;
    }
  }
  if (!rose) return std::nullopt;
  return gamification::write_counter_map(merged);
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

std::optional<std::string> merged_value(const std::string& key, const std::optional<std::string>& local,
                                        const std::string& incoming) {
  if (gamification::is_counter_map_key(key)) return merge_counter_map(local, incoming);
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

    auto local = read_local(db, name);
    if (!local) return local.error();
    const auto next = merged_value(name, *local, value->get_ref<const std::string&>());
    if (!next) continue;
    NUVEL_TRY(db.execute("INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2",
                         name, *next));
    if (writes < UINT32_MAX) ++writes;
  }
  return writes;
}

}  // namespace nuvel::transfer
