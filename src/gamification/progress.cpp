// Achievements the interface unlocks, the whole gamification state, and the
// milestones.
#include <algorithm>

#include "core/columns.h"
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
  r.streak = read_int_setting(db, "gam_streak");
  r.best_streak = read_int_setting(db, "gam_best_streak");
  const std::int64_t old_total = read_counter_total(db, "gam_xp");
  const auto held = read_unlocked_logros(db);
  if (!storable_logro_id(id) || std::find(held.begin(), held.end(), id) != held.end()) {
    r.xp = old_total;
    r.level = level_for_xp(old_total).level;
    return r;
  }

  write_unlocked_logros(db, held, {id});
  (void)record_logro_hito(db, id);
  add_to_counter_map(db, state.device_id, "gam_xp", 1);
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
  s.xp = read_counter_total(db, "gam_xp");
  const Level level = level_for_xp(s.xp);
  s.level = level.level;
  s.level_xp = level.level_xp;
  s.next_level_xp = level.next_level_xp;
  // As stored: a streak is lowered only by the next award after a gap.
  s.streak = read_int_setting(db, "gam_streak");
  s.best_streak = read_int_setting(db, "gam_best_streak");
  s.logros = read_unlocked_logros(db);
  s.c_task = read_counter_total(db, "gam_c_task");
  s.c_session = read_counter_total(db, "gam_c_session");
  s.c_mision = read_counter_total(db, "gam_c_mision");
  s.c_event = read_counter_total(db, "gam_c_event");
  s.c_note = read_counter_total(db, "gam_c_note");
  s.c_animo = read_counter_total(db, "gam_c_animo");
  return s;
}

Result<std::vector<Hito>> list_hitos(EstadoApp& state) {
  auto guard = state.database.lock();
  if (!guard) return guard.error();
  // Milestones of one award share their second; the id keeps them in the
  // order they were written.
  static const std::string sql = "SELECT " + select_list(kHitoColumns) + " FROM hitos ORDER BY ts, id";
  auto stmt = (*guard)->prepare(sql);
  if (!stmt) return stmt.error();
  return read_rows(*stmt, kHitoColumns);
}

void to_json(OrderedJson& j, const AwardResult& r) {
  j = OrderedJson::object();
  j["xp"] = r.xp;
  j["level"] = r.level;
  j["delta"] = r.delta;
  j["leveled_up"] = r.leveled_up;
  j["new_logros"] = r.new_logros;
  j["streak"] = r.streak;
  j["best_streak"] = r.best_streak;
}

void to_json(OrderedJson& j, const GamificationState& s) {
  j = OrderedJson::object();
  j["xp"] = s.xp;
  j["level"] = s.level;
  j["level_xp"] = s.level_xp;
  j["next_level_xp"] = s.next_level_xp;
  j["streak"] = s.streak;
  j["best_streak"] = s.best_streak;
  j["logros"] = s.logros;
  j["c_task"] = s.c_task;
  j["c_session"] = s.c_session;
  j["c_mision"] = s.c_mision;
  j["c_event"] = s.c_event;
  j["c_note"] = s.c_note;
  j["c_animo"] = s.c_animo;
}

void to_json(OrderedJson& j, const Hito& h) {
  j = OrderedJson::object();
  j["kind"] = h.kind;
  j["ref"] = h.ref;
  j["ts"] = h.ts;
}

}  // namespace nuvel::gamification
