#pragma once
// What the page may ask of the shell's own plugins: the fixed permission set
// of window `main`, the opener's address scope and the file-system scope.
// Pure data and checks; the shell applies them before any plugin code runs.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/result.h"

namespace nuvel::context {

inline constexpr std::string_view kPluginPrefix = "plugin:";

// Where a call comes from, as far as the set distinguishes callers.
struct CallOrigin {
  std::string_view window_label;  // label of the calling window
  bool local = false;             // the page is the interface served from the embedded files
};

// "*" stands for any run of characters; every other byte matches itself.
bool glob_match(std::string_view pattern, std::string_view text);

// A name beginning "plugin:" addresses a plugin ("plugin:" + plugin + "|" +
// command); every other name is one of the program's own commands.
bool is_plugin_call(std::string_view name);

// Admits a plugin call, or refuses it with "Command NAME not allowed by ACL".
Result<void> check_plugin_call(std::string_view name, const CallOrigin& origin);
std::string not_allowed_text(std::string_view name);

// The opener's global scope: "mailto:*", "tel:*", "http://*", "https://*",
// matched against the whole address; refusal "Not allowed to open url URL".
Result<void> check_open_url(std::string_view url);

// The paths the page may read and write through the file-system plugin. The
// set itself admits none; a file the user picks in a save dialog is admitted
// for the rest of the run. Every other path is refused with
// "forbidden path: PATH". Safe to use from any thread.
class FsScope {
 public:
  void admit(const std::filesystem::path& path);
  Result<void> check(std::string_view path) const;

 private:
  static std::string key(const std::filesystem::path& path);
  mutable std::mutex mutex_;
  std::set<std::string> admitted_;
};

}  // namespace nuvel::context
