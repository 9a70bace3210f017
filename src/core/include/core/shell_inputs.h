#pragma once
// What the desktop shell hands a command besides its JSON arguments: the
// application state, the application handle, the calling window and the
// files the user picked. Each platform's shell fills these; tests and the
// dev host use simple doubles.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace nuvel {

struct EstadoApp;

// The application handle, as far as commands need it.
struct AppHandle {
  std::filesystem::path data_dir;  // the per-user data folder; empty when it could not be resolved
  // Whether the desktop shows tray icons now. A shell that can lose its tray
  // host while it runs keeps this current; the others leave it on.
  std::atomic<bool> tray_shown{true};
  // Whether the session is GNOME's, whose tray shows icons only through an
  // extension. Set by the shell before the first command.
  bool gnome_session = false;
};

// Why the data folder could not be resolved.
inline constexpr const char* kNoDataFolderReason = "neither XDG_DATA_HOME nor HOME is set";

// The calling window.
class Window {
 public:
  virtual ~Window() = default;
  // Paints the title bar in the page's colour, the text as the page sent it
  // ("#rrggbb", or "default" for the system's own colour). Silent: a title
  // bar that cannot take it keeps its colour.
  virtual void set_caption_color(std::string_view color) = 0;
};

// What a read of a picked file leaves of spare capacity past the text, so
// that a parser that needs padding there reads the text where it lies.
inline constexpr std::size_t kPickedTextSpare = 64;

// The files the user picked in the shell's dialogs. A command that writes or
// reads a path the page names goes through these, which refuse every other
// path as the shell's file-system plugin does. Safe to use from any thread.
class PickedFiles {
 public:
  virtual ~PickedFiles() = default;
  virtual Result<void> write_text(const std::string& path, std::string_view contents) = 0;
  // The whole text, with kPickedTextSpare bytes of spare capacity; a long one
  // comes in an answer buffer (core/answer.h), to be given back once read.
  virtual Result<std::string> read_text(const std::string& path) = 0;
  // Whether the file can be read and holds anything, without reading it all.
  virtual Result<bool> holds_text(const std::string& path) = 0;
};

struct CallSource {
  EstadoApp* state = nullptr;  // absent before set-up registered it
  const AppHandle* app = nullptr;
  Window* window = nullptr;      // absent when the caller is not a window's web view
  PickedFiles* files = nullptr;  // absent where no dialog can pick a file
};

}  // namespace nuvel
