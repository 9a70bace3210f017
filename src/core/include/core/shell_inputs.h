#pragma once
// What the desktop shell hands a command besides its JSON arguments: the
// application state, the application handle and the calling window. Each
// platform's shell fills these; tests and the dev host use simple doubles.
#include <atomic>
#include <cstdint>
#include <filesystem>

#include "core/result.h"

namespace nuvel {

struct EstadoApp;

// The application handle, as far as commands need it.
struct AppHandle {
  std::filesystem::path data_dir;  // the per-user data folder; empty when it could not be resolved
  // Whether the desktop shows tray icons now. A shell that can lose its tray
  // host while it runs keeps this current; the others leave it on.
  std::atomic<bool> tray_shown{true};
};

// Why the data folder could not be resolved.
inline constexpr const char* kNoDataFolderReason = "neither XDG_DATA_HOME nor HOME is set";

// The calling window.
class Window {
 public:
  virtual ~Window() = default;
  // Paints the title bar in a COLORREF value (0x00BBGGRR; 0xFFFFFFFF asks for
  // the system's default). Failures after obtaining the window are silent.
  virtual Result<void> set_caption_color(std::uint32_t colorref) = 0;
};

struct CallSource {
  EstadoApp* state = nullptr;  // absent before set-up registered it
  const AppHandle* app = nullptr;
  Window* window = nullptr;  // absent when the caller is not a window's web view
};

}  // namespace nuvel
