/*
 * Connects five setup steps to functions of the gamification and transfer modules. Nothing runs
 * here: the struct carries the functions to whoever asks for it.
 */
#include "app/setup_steps.h"

#include "gamification/commands.h"
#include "gamification/story_store.h"
#include "transfer/device_id.h"
#include "transfer/local_backups.h"

namespace nuvel {

SetupSteps app_setup_steps() {
  SetupSteps steps;
  steps.migrate_xp = gamification::migrate_xp_v2;
  steps.load_device_id = transfer::load_device_id;
  steps.migrate_counters = gamification::migrate_counters_v3;
  steps.daily_backup = transfer::daily_local_backup;
  steps.restore_story_packages = gamification::restore_interrupted_installs;
  return steps;
}

}  // namespace nuvel
