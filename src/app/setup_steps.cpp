#include "app/setup_steps.h"

#include "gamification/commands.h"
#include "gamification/story_store.h"
#include "sync/credentials.h"
#include "transfer/device_id.h"
#include "transfer/local_backups.h"

namespace nuvel {
namespace {

// Local backups are sealed with the backup password the credential store
// keeps; a store that cannot be read means a plain backup, never none.
std::optional<std::string> stored_backup_password() {
  auto stored = sync::read_credential(sync::kBackupPasswordEntry);
  return stored ? *stored : std::nullopt;
}

}  // namespace

SetupSteps app_setup_steps() {
  transfer::use_stored_password_reader(stored_backup_password);
  SetupSteps steps;
  steps.migrate_xp = gamification::migrate_xp_v2;
  steps.load_device_id = transfer::load_device_id;
  steps.migrate_counters = gamification::migrate_counters_v3;
  steps.daily_backup = transfer::daily_local_backup;
  steps.restore_story_packages = gamification::restore_interrupted_installs;
  return steps;
}

}  // namespace nuvel
