#pragma once
// The gamification commands: awards, achievements, the state, milestones,
// resets, the installed story packages, and the two one-time migrations that
// start-up runs. Everything
// lives in settings rows (the counter maps and `gam_` keys) and the `hitos`
// table; each command holds the database mutex for its whole run, in
// autocommit, and its settings writes ignore their own failures.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/estado_app.h"
#include "core/json.h"
#include "core/result.h"
#include "core/shell_inputs.h"
#include "gamification/story_store.h"

namespace nuvel::gamification {

// What `award` and `unlock_logro` answer.
struct AwardResult {
  std::int64_t xp = 0;  // the total after this call
  std::int64_t level = 1;
  std::int64_t delta = 0;  // XP granted by this call
  bool leveled_up = false;
  std::vector<std::string> new_logros;
  std::int64_t streak = 0;
  std::int64_t best_streak = 0;
};

// What `get_gamification` answers.
struct GamificationState {
  std::int64_t xp = 0;
  std::int64_t level = 1;
  std::int64_t level_xp = 0;
  std::int64_t next_level_xp = 8;
  std::int64_t streak = 0;
  std::int64_t best_streak = 0;
  std::vector<std::string> logros;
  std::int64_t c_task = 0;
  std::int64_t c_session = 0;
  std::int64_t c_mision = 0;
  std::int64_t c_event = 0;
  std::int64_t c_note = 0;
  std::int64_t c_animo = 0;
};

// One milestone: a level reached ("nivel", the level as text) or an
// achievement gained ("logro", its id), at local time.
struct Hito {
  std::string kind;
  std::string ref;
  std::string ts;
};

void to_json(OrderedJson& j, const AwardResult& r);
void to_json(OrderedJson& j, const GamificationState& s);
void to_json(OrderedJson& j, const Hito& h);

// One piece of finished work of `kind` ("task", "mision", "session",
// "event", "note", "animo"; any other kind earns 1 XP and counts nothing).
Result<AwardResult> award(EstadoApp& state, const std::string& kind, const std::optional<std::string>& detail);
// An achievement the interface decided is earned: 1 XP and a milestone,
// unless it is held already.
Result<AwardResult> unlock_logro(EstadoApp& state, const std::string& id);
Result<GamificationState> get_gamification(EstadoApp& state);
Result<std::vector<Hito>> list_hitos(EstadoApp& state);

// Deletes all gamification progress, every story's progress and every
// milestone; the migration markers stay.
Result<void> reset_progreso(EstadoApp& state);
// Deletes the progress keys of one story.
Result<void> reset_historia(EstadoApp& state, const std::string& tema_id);

// The installed story packages. The listing never fails; a missing folder
// lists nothing. A package that is not installed, or an id that breaks the
// rule, counts as removed. They read only files and take no lock.
Result<std::vector<ThemePackage>> list_theme_packages(const AppHandle& app);
Result<bool> historia_instalada(const AppHandle& app, const std::string& id);
Result<void> quitar_historia(const AppHandle& app, const std::string& id);

// Start-up migrations, each run once per database (a marker setting says it
// ran); neither reports anything. The XP rescale runs before the device id
// exists, the counter-map migration after it.
void migrate_xp_v2(Database& db);
void migrate_counters_v3(Database& db, const std::string& device_id);

}  // namespace nuvel::gamification
