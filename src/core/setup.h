#pragma once
// Start-up of the native side as a function of the data folder, so the
// desktop app, the dev host and tests share one path.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/estado_app.h"
#include "core/result.h"

namespace nuvel {

inline constexpr const char* kAppIdentifier = "com.kestu.nuvel";
inline constexpr int kStartupFailureStatus = 101;

// The per-user data folder: the XDG data home joined with the application
// identifier; nothing when neither XDG_DATA_HOME nor HOME is set.
std::optional<std::filesystem::path> default_data_dir();

// Creates the data folder, opens "vuro.db", brings the schema and the stored
// data up to date and builds the application state. A failure answers the
// whole report line ("no se pudo abrir la base: ...").
Result<std::unique_ptr<EstadoApp>> setup_core(const std::filesystem::path& data_dir);

}  // namespace nuvel
