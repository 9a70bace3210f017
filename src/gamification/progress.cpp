// Achievements the interface unlocks, the whole gamification state, the
// milestones, and the resets of progress.
#include <algorithm>
#include <array>
#include <string_view>

#include "core/columns.h"
#include "core/record_json.h"
#include "core/settings.h"
#include "gamification/commands.h"
#include "gamification/counter_maps.h"
#include "milestones.h"

namespace nuvel::gamification {
namespace {

// An id that could never read back as held: reading the list drops empty
// pieces and splits at commas, so such an id would be appended (and paid
// for) again on every call, or stand for two achievements at once.
bool storable_logro_id(const std::string& id) { return !id.empty() && id.find(',') == std::string::npos; }

// The story progress keys, each followed by a story id.
constexpr std::array<std::string_view, 5> kStoryPrefixes = {"viaje_pasos_", "viaje_caminos_", "nivel_base_",
                                                            "logros_base_", "contadores_base_"};

constexpr Column<Hito> kHitoColumns[] = {
    {"kind", &Hito::kind},
    {"ref", &Hito::ref},
    {"ts", &Hito::ts},
};

}  // namespace

Result<void> record_nivel_hito(Database& db, std::int64_t level) {
  return db.execute("INSERT INTO hitos (kind, ref) VALUES ('nivel', ?1)", std::to_string(level));
}

Result<void> record_logro_hito(Database& db, std::string_view id) {
  return db.execute("INSERT INTO hitos (kind, ref) VALUES ('logro', ?1)", id);
}

Result<AwardResult> unlock_logro(EstadoApp& state, const std::string& id) {
  auto guard = state.database.lock();
  if (!guard) return guard.error();
  Database& db = **guard;

  AwardResult r;
  r.streak = read_int_setting(db, kStreakKey);
  r.best_streak = read_int_setting(db, kBestStreakKey);
  const std::int64_t old_total = read_counter_total(db, kXpKey);
  const auto held = read_unlocked_logros(db);
  if (!storable_logro_id(id) || std::find(held.begin(), held.end(), id) != held.end()) {
    r.xp = old_total;
    r.level = level_for_xp(old_total).level;
    return r;
  }

  write_unlocked_logros(db, held, {id});
  (void)record_logro_hito(db, id);
  add_to_counter_map(db, state.device_id, kXpKey, 1);
  r.xp = saturating_add(old_total, 1);
  r.delta = 1;
  r.level = level_for_xp(r.xp).level;
  // A level crossed by this point is recorded, but its level achievement
  // waits for the next award, which is where thresholds are tested.
  r.leveled_up = r.level > level_for_xp(old_total).level;
  if (r.leveled_up) (void)record_nivel_hito(db, r.level);
  r.new_logros.push_back(id);
  return r;
}

Result<GamificationState> get_gamification(EstadoApp& state) {
  auto guard = state.database.lock();
  if (!guard) return guard.error();
  Database& db = **guard;

  GamificationState s;
  s.xp = read_counter_total(db, kXpKey);
  const Level level = level_for_xp(s.xp);
  s.level = level.level;
  s.level_xp = level.level_xp;
  s.next_level_xp = level.next_level_xp;
  // As stored: a streak is lowered only by the next award after a gap.
  s.streak = read_int_setting(db, kStreakKey);
  s.best_streak = read_int_setting(db, kBestStreakKey);
  s.logros = read_unlocked_logros(db);
  s.c_task = read_counter_total(db, kTaskCountKey);
  s.c_session = read_counter_total(db, kSessionCountKey);
  s.c_mision = read_counter_total(db, kMisionCountKey);
  s.c_event = read_counter_total(db, kEventCountKey);
  s.c_note = read_counter_total(db, kNoteCountKey);
  s.c_animo = read_counter_total(db, kAnimoCountKey);
  return s;
}

Result<std::vector<Hito>> list_hitos(EstadoApp& state) {
  auto guard = state.database.lock();
  if (!guard) return guard.error();
  // Milestones of one award share their second; the id keeps them in the
  // order they were written.
  static const std::string sql = "SELECT " + select_list(kHitoColumns) + " FROM hitos ORDER BY ts, id";
  return read_rows(**guard, sql, kHitoColumns);
}

Result<void> reset_progreso(EstadoApp& state) {
  auto guard = state.database.lock();
  if (!guard) return guard.error();
  Database& db = **guard;
  for (auto key : kResetKeys) NUVEL_TRY(db.execute("DELETE FROM settings WHERE key = ?1", key));
  // LIKE: each "_" of a prefix matches any one character and ASCII letters
  // match either case, so this reaches a little wider than the prefixes.
  for (auto prefix : kStoryPrefixes)
    NUVEL_TRY(db.execute("DELETE FROM settings WHERE key LIKE ?1", std::string(prefix) + "%"));
  return db.execute("DELETE FROM hitos");
}

Result<void> reset_historia(EstadoApp& state, const std::string& tema_id) {
  auto guard = state.database.lock();
  if (!guard) return guard.error();
  Database& db = **guard;
  for (auto prefix : kStoryPrefixes)
    NUVEL_TRY(db.execute("DELETE FROM settings WHERE key = ?1", std::string(prefix) + tema_id));
  return success();
}

void to_json(OrderedJson& j, const AwardResult& r) {
  static constexpr std::tuple fields{
      Field{"xp", &AwardResult::xp},
      Field{"level", &AwardResult::level},
      Field{"delta", &AwardResult::delta},
      Field{"leveled_up", &AwardResult::leveled_up},
      Field{"new_logros", &AwardResult::new_logros},
      Field{"streak", &AwardResult::streak},
      Field{"best_streak", &AwardResult::best_streak},
  };
  fields_to_json(j, r, fields);
}

void to_json(OrderedJson& j, const GamificationState& s) {
  static constexpr std::tuple fields{
      Field{"xp", &GamificationState::xp},
      Field{"level", &GamificationState::level},
      Field{"level_xp", &GamificationState::level_xp},
      Field{"next_level_xp", &GamificationState::next_level_xp},
      Field{"streak", &GamificationState::streak},
      Field{"best_streak", &GamificationState::best_streak},
      Field{"logros", &GamificationState::logros},
      Field{"c_task", &GamificationState::c_task},
      Field{"c_session", &GamificationState::c_session},
      Field{"c_mision", &GamificationState::c_mision},
      Field{"c_event", &GamificationState::c_event},
      Field{"c_note", &GamificationState::c_note},
      Field{"c_animo", &GamificationState::c_animo},
  };
  fields_to_json(j, s, fields);
}

void to_json(OrderedJson& j, const Hito& h) {
  static constexpr std::tuple fields{Field{"kind", &Hito::kind}, Field{"ref", &Hito::ref}, Field{"ts", &Hito::ts}};
  fields_to_json(j, h, fields);
}

}  // namespace nuvel::gamification
