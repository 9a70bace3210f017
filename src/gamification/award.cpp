// The award engine: one call turns a piece of finished work into XP, a
// counter step, the daily streak, threshold achievements and milestones.
#include <algorithm>
#include <array>
#include <string_view>

#include "core/settings.h"
#include "core/text.h"
#include "gamification/commands.h"
#include "gamification/counter_maps.h"
#include "milestones.h"

namespace nuvel::gamification {
namespace {

// The XP of one award, and the counter it steps (empty for kinds without).
struct Grant {
  std::int64_t xp = 1;
  std::string_view counter;
};

std::int64_t session_xp(std::string_view minutes) {
  const auto n = parse_i64_strict(minutes);
  if (!n) return 0;
  const std::int64_t quotient = *n / 5;  // truncates toward zero
  return quotient >= 1 ? quotient : 0;
}

// A day-marked kind earns `first` on the first award of the day and `again`
// after it. `always_mark`: the mark is written even when it already holds
// today (missions); otherwise only when it changes.
std::int64_t day_marked_xp(Database& db, std::string_view mark, const std::string& today, std::int64_t first,
                           std::int64_t again, bool always_mark) {
  const bool repeated = read_setting(db, mark) == today;
  if (!repeated || always_mark) write_setting(db, mark, today);
  return repeated ? again : first;
}

Grant grant_for(Database& db, const std::string& kind, std::string_view detail, const std::string& today) {
  if (kind == "task") return {detail == "alta" ? 3 : detail == "media" ? 2 : 1, kTaskCountKey};
  if (kind == "mision") return {day_marked_xp(db, kMisionDayKey, today, 5, 3, true), kMisionCountKey};
  if (kind == "session") return {session_xp(detail), kSessionCountKey};
  if (kind == "event") {
    const std::int64_t xp = detail == "mes" ? 5 : detail == "anual" ? 6 : detail == "puntual" ? 3 : 1;
    return {xp, kEventCountKey};
  }
  if (kind == "note") return {day_marked_xp(db, kNoteDayKey, today, 1, 0, false), kNoteCountKey};
  if (kind == "animo") return {day_marked_xp(db, kAnimoDayKey, today, 1, 0, false), kAnimoCountKey};
  return {};
}

struct Threshold {
  std::string_view id;
  std::int64_t at;
};
struct ThresholdGroup {
  std::string_view source;  // a counter key, or "racha" / "nivel"
  std::array<Threshold, 4> ids;
};

// In the order the answer lists new achievements. Moods unlock nothing.
constexpr std::array<ThresholdGroup, 7> kThresholds = {{
    {kMisionCountKey, {{{"misiones_10", 10}, {"misiones_25", 25}, {"misiones_100", 100}}}},
    {kSessionCountKey,
     {{{"concentraciones_10", 10},
       {"concentraciones_50", 50},
       {"concentraciones_100", 100},
       {"concentraciones_250", 250}}}},
    {kTaskCountKey, {{{"tareas_10", 10}, {"tareas_50", 50}, {"tareas_100", 100}, {"tareas_500", 500}}}},
    {kEventCountKey, {{{"eventos_10", 10}, {"eventos_50", 50}}}},
    {kNoteCountKey, {{{"notas_10", 10}, {"notas_50", 50}, {"notas_100", 100}, {"notas_500", 500}}}},
    {"racha", {{{"racha_3", 3}, {"racha_7", 7}, {"racha_14", 14}, {"racha_30", 30}}}},
    {"nivel", {{{"nivel_5", 5}, {"nivel_10", 10}, {"nivel_25", 25}, {"nivel_50", 50}}}},
}};

std::vector<std::string> threshold_candidates(Database& db, std::int64_t best_streak, std::int64_t level) {
  std::vector<std::string> ids;
  for (const auto& group : kThresholds) {
    const std::int64_t value = group.source == "racha"   ? best_streak
                               : group.source == "nivel" ? level
                                                         : read_counter_total(db, group.source);
    for (const auto& t : group.ids)
      if (!t.id.empty() && value >= t.at) ids.emplace_back(t.id);
  }
  return ids;
}

struct Streak {
  std::int64_t streak = 1;
  std::int64_t best = 1;
};

// Counts the day for the streak: the same day keeps it, the day after the
// last award raises it, any later day starts again at 1.
Streak update_streak(Database& db, const std::string& today, const std::string& yesterday) {
  const auto last_day = read_setting(db, kActiveDayKey);
  const std::int64_t stored = read_int_setting(db, kStreakKey);
  Streak s;
  if (last_day == today)
    s.streak = stored;
  else if (last_day == yesterday)
    s.streak = saturating_add(stored, 1);
  write_setting(db, kActiveDayKey, today);
  write_setting(db, kStreakKey, std::to_string(s.streak));
  s.best = read_int_setting(db, kBestStreakKey);
  if (s.streak > s.best) {
    write_setting(db, kBestStreakKey, std::to_string(s.streak));
    s.best = s.streak;
  }
  return s;
}

}  // namespace

Result<AwardResult> award(EstadoApp& state, const std::string& kind, const std::optional<std::string>& detail) {
  auto guard = state.database.lock();
  if (!guard) return guard.error();
  Database& db = **guard;

  auto today = query_text(db, "SELECT date('now','localtime')");
  if (!today) return today.error();

  const Grant grant = grant_for(db, kind, detail ? std::string_view(*detail) : std::string_view(), *today);
  const std::int64_t old_total = read_counter_total(db, kXpKey);
  add_to_counter_map(db, state.device_id, kXpKey, grant.xp);
  if (!grant.counter.empty()) add_to_counter_map(db, state.device_id, grant.counter, 1);

  auto yesterday = query_text(db, "SELECT date('now','localtime','-1 day')");
  if (!yesterday) return yesterday.error();
  const Streak streak = update_streak(db, *today, *yesterday);

  const std::int64_t new_total = saturating_add(old_total, grant.xp);
  const Level old_level = level_for_xp(old_total);
  const Level new_level = level_for_xp(new_total);

  const auto held = read_unlocked_logros(db);
  std::vector<std::string> gained;
  for (auto& id : threshold_candidates(db, streak.best, new_level.level))
    if (std::find(held.begin(), held.end(), id) == held.end()) gained.push_back(std::move(id));
  if (!gained.empty()) write_unlocked_logros(db, held, gained);

  const bool leveled_up = new_level.level > old_level.level;
  if (leveled_up) (void)record_nivel_hito(db, new_level.level);
  for (const auto& id : gained) (void)record_logro_hito(db, id);

  return AwardResult{new_total, new_level.level, grant.xp, leveled_up, std::move(gained), streak.streak, streak.best};
}

}  // namespace nuvel::gamification
