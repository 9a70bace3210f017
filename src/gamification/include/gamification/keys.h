#pragma once
// The gamification settings keys, each named once here, with the rule a
// merge applies to it and whether a progress reset deletes it. Awards, the
// state, the migrations, the resets and the merge all read these.
#include <array>
#include <cstddef>
#include <string_view>

namespace nuvel::gamification {

// How a merge takes another device's value of a key. Every rule but the last
// only ever raises what is here, so what one device earned is never lost to
// another.
enum class MergeRule {
  counter_map,    // per device, the larger value
  union_of_ids,   // the held achievements of both, each once, in byte order
  larger_number,  // the larger integer (streaks)
  later_day,      // the later text (the days of the last rewards)
  change_time,    // as any other setting: the later change wins
};

struct GamificationKey {
  std::string_view key;
  MergeRule merge;
  // Deleted by `reset_progreso`; the migration markers stay, so a reset
  // never runs a migration again.
  bool reset;
};

inline constexpr std::string_view kXpKey = "gam_xp";
inline constexpr std::string_view kTaskCountKey = "gam_c_task";
inline constexpr std::string_view kSessionCountKey = "gam_c_session";
inline constexpr std::string_view kMisionCountKey = "gam_c_mision";
inline constexpr std::string_view kEventCountKey = "gam_c_event";
inline constexpr std::string_view kNoteCountKey = "gam_c_note";
inline constexpr std::string_view kAnimoCountKey = "gam_c_animo";
inline constexpr std::string_view kLogrosKey = "gam_logros";
inline constexpr std::string_view kStreakKey = "gam_streak";
inline constexpr std::string_view kBestStreakKey = "gam_best_streak";
inline constexpr std::string_view kActiveDayKey = "gam_active_day";
inline constexpr std::string_view kNoteDayKey = "gam_note_day";
inline constexpr std::string_view kMisionDayKey = "gam_mision_day";
inline constexpr std::string_view kAnimoDayKey = "gam_animo_day";
inline constexpr std::string_view kXpRescaleMarker = "gam_xp_v2";
inline constexpr std::string_view kCounterMapsMarker = "gam_contadores_v3";

// In the order a reset deletes them: it stops at the first failing delete.
inline constexpr std::array<GamificationKey, 16> kGamificationKeyTable = {{
    {kXpKey, MergeRule::counter_map, true},
    {kStreakKey, MergeRule::larger_number, true},
    {kBestStreakKey, MergeRule::larger_number, true},
    {kLogrosKey, MergeRule::union_of_ids, true},
    {kTaskCountKey, MergeRule::counter_map, true},
    {kSessionCountKey, MergeRule::counter_map, true},
    {kMisionCountKey, MergeRule::counter_map, true},
    {kEventCountKey, MergeRule::counter_map, true},
    {kNoteCountKey, MergeRule::counter_map, true},
    {kAnimoCountKey, MergeRule::counter_map, true},
    {kActiveDayKey, MergeRule::later_day, true},
    {kNoteDayKey, MergeRule::later_day, true},
    {kMisionDayKey, MergeRule::later_day, true},
    {kAnimoDayKey, MergeRule::later_day, true},
    {kXpRescaleMarker, MergeRule::change_time, false},
    {kCounterMapsMarker, MergeRule::change_time, false},
}};

// The table's entry for a key (exact, case-sensitive), or null for a key
// that is none of these.
constexpr const GamificationKey* find_gamification_key(std::string_view key) {
  for (const GamificationKey& entry : kGamificationKeyTable)
    if (entry.key == key) return &entry;
  return nullptr;
}

namespace detail {

template <bool (*Keep)(const GamificationKey&)>
constexpr auto keys_where() {
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    for (const GamificationKey& entry : kGamificationKeyTable) n += Keep(entry) ? 1 : 0;
    return n;
  }();
  std::array<std::string_view, count> keys{};
  std::size_t i = 0;
  for (const GamificationKey& entry : kGamificationKeyTable)
    if (Keep(entry)) keys[i++] = entry.key;
  return keys;
}

constexpr bool holds_counter_map(const GamificationKey& entry) { return entry.merge == MergeRule::counter_map; }
constexpr bool has_own_rule(const GamificationKey& entry) { return entry.merge != MergeRule::change_time; }
constexpr bool is_reset(const GamificationKey& entry) { return entry.reset; }

}  // namespace detail

// The keys that hold a counter map.
inline constexpr auto kCounterMapKeys = detail::keys_where<detail::holds_counter_map>();
// Every key that merges by a gamification rule rather than by its change
// time; the migration markers are not among them.
inline constexpr auto kGamificationKeys = detail::keys_where<detail::has_own_rule>();
// What a progress reset deletes.
inline constexpr auto kResetKeys = detail::keys_where<detail::is_reset>();

// Exact, case-sensitive matches.
constexpr bool is_gamification_key(std::string_view key) {
  const GamificationKey* entry = find_gamification_key(key);
  return entry && detail::has_own_rule(*entry);
}
constexpr bool is_counter_map_key(std::string_view key) {
  const GamificationKey* entry = find_gamification_key(key);
  return entry && detail::holds_counter_map(*entry);
}

}  // namespace nuvel::gamification
