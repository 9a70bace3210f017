// One-time migrations of older gamification data.
#include <limits>
#include <string_view>

#include "core/settings.h"
#include "core/text.h"
#include "gamification/commands.h"
#include "gamification/counter_maps.h"

namespace nuvel::gamification {
namespace {

// Whether a migration still has to run: its marker has no row. A failed
// read answers false, so a migration never runs twice on a database whose
// marker merely could not be read; it runs at the next start instead.
bool marker_missing(Database& db, std::string_view marker) {
  auto value = read_setting_checked(db, marker);
  return value && !*value;
}

__extension__ typedef __int128 Wide;

// (xp * 8 + 4) / 5, truncating, saturating instead of overflowing at the
// ends of the range.
std::int64_t rescale_xp(std::int64_t xp) {
  const Wide scaled = (static_cast<Wide>(xp) * 8 + 4) / 5;
  if (scaled > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (scaled < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(scaled);
}

}  // namespace

void migrate_xp_v2(Database& db) {
  if (!marker_missing(db, kXpRescaleMarker)) return;
  auto value = read_setting_checked(db, kXpKey);
  if (!value) return;
  // Only the single-integer form of older data is rescaled. A counter map
  // (brought by a merge or a restore before this marker) is already on the
  // current curve and per device; reading it as 0 would wipe every device's
  // XP. Other unreadable text is left too: it reads as no XP either way.
  if (!*value) {
    write_setting(db, kXpKey, "0");
  } else if (const auto xp = parse_i64_strict(**value)) {
    write_setting(db, kXpKey, std::to_string(rescale_xp(*xp)));
  }
  write_setting(db, kXpRescaleMarker, "1");
}

void migrate_counters_v3(Database& db, const std::string& device_id) {
  if (!marker_missing(db, kCounterMapsMarker)) return;
  for (auto key : kCounterMapKeys) {
    const auto value = read_setting(db, key);
    if (!value) continue;
    // A plain number is never a JSON object, so this leaves every map (and
    // 0 and unreadable text) as it is. The old count becomes this device's
    // own entry rather than "legacy": it was earned here.
    const auto n = parse_i64_strict(*value);
    if (n && *n != 0) write_setting(db, key, write_counter_map({{device_id, *n}}));
  }
  write_setting(db, kCounterMapsMarker, "1");
}

}  // namespace nuvel::gamification
