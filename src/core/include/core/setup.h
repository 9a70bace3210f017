#pragma once
// Start-up of the native side as a function of the data folder, so the
// desktop app, the dev host and tests share one path.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/estado_app.h"
#include "core/result.h"

namespace nuvel {

inline constexpr const char* kAppIdentifier = "com.kestu.nuvel";
inline constexpr int kStartupFailureStatus = 101;

// The per-user data folder: the XDG data home joined with the application
// identifier; nothing when neither XDG_DATA_HOME nor HOME is set.
std::optional<std::filesystem::path> default_data_dir();

// The start-up steps that other subsystems own. The core cannot link them
// (they link the core), so the program's composition hands them in; the core
// runs them in this order after the schema and before building the state.
// An empty step is skipped.
struct SetupSteps {
  std::function<void(Database&)> migrate_xp;
  // Answers the device id. Its own failures end in a new id; an error here
  // stops start-up.
  std::function<Result<std::string>(const std::filesystem::path& data_dir)> load_device_id;
  std::function<void(Database&, const std::string& device_id)> migrate_counters;
  std::function<void(Database&, const std::filesystem::path& backups_dir)> daily_backup;
  std::function<void(const std::filesystem::path& data_dir)> restore_story_packages;
};

// Creates the data folder, opens "vuro.db", brings the schema and the stored
// data up to date and builds the application state. A failure answers the
// whole report line ("no se pudo abrir la base: ...").
Result<std::unique_ptr<EstadoApp>> setup_core(const std::filesystem::path& data_dir, const SetupSteps& steps = {});

}  // namespace nuvel
