/*
 * Merges incoming key and value rows into the local gamification settings. Each row is matched to
 * its key's merge rule and checked against a local deletion; counter maps are then raised entry by
 * entry through their own load and store, and other values go through merged_value. The result
 * counts the rows that led to a write.
 */
#include "gamification_merge.h"

#include <optional>
#include <string>

#include "core/settings.h"
#include "core/synced_tables.h"
#include "gamification/merge_rules.h"
#include "row_merge.h"

namespace nuvel::transfer {

Result<std::uint32_t> merge_gamification_rows(Database& db, std::span<const Row> rows) {
  std::uint32_t writes = 0;
  for (const Row& row : rows) {
    if (!row.is_object()) continue;
    const std::optional<std::string_view> key = row.text("key");
    const std::optional<std::string_view> value = row.text("value");
    if (!key || !value) continue;
    const std::string name(*key);
    const gamification::GamificationKey* entry = gamification::find_gamification_key(name);
    if (!entry || entry->merge == gamification::MergeRule::change_time) continue;

    auto deleted_at = local_tombstone_time(db, kSettingsTable.name, name);
    if (!deleted_at) return deleted_at.error();
    // The row must be strictly newer than the deletion: deleted at 10, a row from 10 is dropped
    // and one from 11 goes on.
    if (*deleted_at && !(**deleted_at < change_time(row, "updated_at"))) continue;

    const std::string incoming(*value);
    if (entry->merge == gamification::MergeRule::counter_map) {
      auto map = gamification::load_counter_map(db, name);
      if (!map) return map.error();
      // Nothing raised means no write and no count.
      if (!gamification::raise_counter_map(*map, incoming)) continue;
      NUVEL_TRY(gamification::store_counter_map(db, name, *map));
    } else {
      auto local = read_setting_checked(db, name);
      if (!local) return local.error();
      const auto next = gamification::merged_value(entry->merge, *local, incoming);
      if (!next) continue;
      NUVEL_TRY(upsert_setting(db, name, *next));
    }
    // Stays at the maximum instead of wrapping to 0.
    if (writes < UINT32_MAX) ++writes;
  }
  return writes;
}

}  // namespace nuvel::transfer
