/*
 * Decides what a page may ask of the shell's plugins, by separate checks that answer success or a
 * refusal text. A plugin call passes when its exact name is in a sorted constant table and it
 * comes from the local page in window "main". Addresses are matched against four patterns, and
 * file paths against the set that FsScope::admit has filled. Passing one check says nothing about
 * another: an allowed fs command still has a path for FsScope::check to judge.
 */
#include "context/permissions.h"

#include <algorithm>
#include <array>

namespace nuvel::context {
namespace {

// One grant: every grant of the set is local and names window "main".
struct Grant {
  // A pattern for glob_match; "main" holds no "*", so only that exact label matches.
  std::string_view window_pattern;
};

// One row of the allow list. Names are compared whole, so a row admits a single command and not
// others that begin with its name.
struct AllowedCommand {
  std::string_view name;    // "plugin:" + plugin + "|" + command
  // check_plugin_call asks only that it is above zero, so 1 and 2 admit alike.
  std::size_t grant_count;  // a few names are granted twice; a second grant changes nothing
};

// Every grant of the set: the interface served from the embedded files, in
// window "main" and no other window or webview.
constexpr Grant kMainWindowGrant{"main"};

// A new row goes at its place in byte order, or the assertion below stops the build. "_" sorts
// before the lowercase letters, and a name before its own extensions: set_as_window_menu comes
// before set_as_windows_menu_for_nsapp, read_text_file before read_text_file_lines.
constexpr AllowedCommand kAllowed[] = {
    {"plugin:app|bundle_type", 1},
    {"plugin:app|identifier", 1},
    {"plugin:app|name", 1},
    {"plugin:app|register_listener", 1},
    {"plugin:app|remove_listener", 1},
    {"plugin:app|shell_version", 1},
    {"plugin:app|supports_multiple_windows", 1},
    {"plugin:app|version", 1},
    {"plugin:dialog|message", 1},
    {"plugin:dialog|open", 1},
    {"plugin:dialog|save", 1},
    {"plugin:event|emit", 1},
    {"plugin:event|emit_to", 1},
    {"plugin:event|listen", 1},
    {"plugin:event|unlisten", 1},
    {"plugin:fs|exists", 1},
    {"plugin:fs|mkdir", 1},
    {"plugin:fs|open", 1},
    {"plugin:fs|read_dir", 1},
    {"plugin:fs|read_file", 1},
    {"plugin:fs|read_text_file", 2},
    {"plugin:fs|read_text_file_lines", 1},
    {"plugin:fs|read_text_file_lines_next", 1},
    {"plugin:fs|scope-app-index", 1},
    {"plugin:fs|scope-app-recursive", 1},
    {"plugin:fs|write", 1},
    {"plugin:fs|write_file", 1},
    {"plugin:fs|write_text_file", 1},
    {"plugin:image|from_bytes", 1},
    {"plugin:image|from_path", 1},
    {"plugin:image|new", 1},
    {"plugin:image|rgba", 1},
    {"plugin:image|size", 1},
    {"plugin:menu|append", 1},
    {"plugin:menu|create_default", 1},
    {"plugin:menu|get", 1},
    {"plugin:menu|insert", 1},
    {"plugin:menu|is_checked", 1},
    {"plugin:menu|is_enabled", 1},
    {"plugin:menu|items", 1},
    {"plugin:menu|new", 1},
    {"plugin:menu|popup", 1},
    {"plugin:menu|prepend", 1},
    {"plugin:menu|remove", 1},
    {"plugin:menu|remove_at", 1},
    {"plugin:menu|set_accelerator", 1},
    {"plugin:menu|set_as_app_menu", 1},
    {"plugin:menu|set_as_help_menu_for_nsapp", 1},
    {"plugin:menu|set_as_window_menu", 1},
    {"plugin:menu|set_as_windows_menu_for_nsapp", 1},
    {"plugin:menu|set_checked", 1},
    {"plugin:menu|set_enabled", 1},
    {"plugin:menu|set_icon", 1},
    {"plugin:menu|set_text", 1},
    {"plugin:menu|text", 1},
    {"plugin:notification|batch", 1},
    {"plugin:notification|cancel", 2},
    {"plugin:notification|check_permissions", 1},
    {"plugin:notification|create_channel", 1},
    {"plugin:notification|delete_channel", 1},
    {"plugin:notification|get_active", 1},
    {"plugin:notification|get_pending", 1},
    {"plugin:notification|is_permission_granted", 1},
    {"plugin:notification|list_channels", 1},
    {"plugin:notification|notify", 2},
    {"plugin:notification|permission_state", 1},
    {"plugin:notification|register_action_types", 1},
    {"plugin:notification|register_listener", 1},
    {"plugin:notification|remove_active", 2},
    {"plugin:notification|request_permission", 1},
    {"plugin:notification|show", 1},
    {"plugin:opener|open_url", 1},
    {"plugin:opener|reveal_item_in_dir", 1},
    {"plugin:os|arch", 1},
    {"plugin:os|exe_extension", 1},
    {"plugin:os|family", 1},
    {"plugin:os|locale", 1},
    {"plugin:os|os_type", 1},
    {"plugin:os|platform", 1},
    {"plugin:os|version", 1},
    {"plugin:path|basename", 1},
    {"plugin:path|dirname", 1},
    {"plugin:path|extname", 1},
    {"plugin:path|is_absolute", 1},
    {"plugin:path|join", 1},
    {"plugin:path|normalize", 1},
    {"plugin:path|resolve", 1},
    {"plugin:path|resolve_directory", 1},
    {"plugin:resources|close", 1},
    {"plugin:tray|get_by_id", 1},
    {"plugin:tray|new", 1},
    {"plugin:tray|remove_by_id", 1},
    {"plugin:tray|set_icon", 1},
    {"plugin:tray|set_icon_as_template", 1},
    {"plugin:tray|set_icon_with_as_template", 1},
    {"plugin:tray|set_menu", 1},
    {"plugin:tray|set_show_menu_on_left_click", 1},
    {"plugin:tray|set_temp_dir_path", 1},
    {"plugin:tray|set_title", 1},
    {"plugin:tray|set_tooltip", 1},
    {"plugin:tray|set_visible", 1},
    {"plugin:webview|get_all_webviews", 1},
    {"plugin:webview|internal_toggle_devtools", 1},
    {"plugin:webview|webview_position", 1},
    {"plugin:webview|webview_size", 1},
    {"plugin:window|activity_name", 1},
    {"plugin:window|available_monitors", 1},
    {"plugin:window|current_monitor", 1},
    {"plugin:window|cursor_position", 1},
    {"plugin:window|get_all_windows", 1},
    {"plugin:window|inner_position", 1},
    {"plugin:window|inner_size", 1},
    {"plugin:window|internal_toggle_maximize", 1},
    {"plugin:window|is_always_on_top", 1},
    {"plugin:window|is_closable", 1},
    {"plugin:window|is_decorated", 1},
    {"plugin:window|is_enabled", 1},
    {"plugin:window|is_focused", 1},
    {"plugin:window|is_fullscreen", 1},
    {"plugin:window|is_maximizable", 1},
    {"plugin:window|is_maximized", 1},
    {"plugin:window|is_minimizable", 1},
    {"plugin:window|is_minimized", 1},
    {"plugin:window|is_resizable", 1},
    {"plugin:window|is_visible", 1},
    {"plugin:window|monitor_from_point", 1},
    {"plugin:window|outer_position", 1},
    {"plugin:window|outer_size", 1},
    {"plugin:window|primary_monitor", 1},
    {"plugin:window|request_user_attention", 1},
    {"plugin:window|scale_factor", 1},
    {"plugin:window|scene_identifier", 1},
    {"plugin:window|theme", 1},
    {"plugin:window|title", 1},
};

// check_plugin_call finds a name by binary search.
static_assert(std::is_sorted(std::begin(kAllowed), std::end(kAllowed),
                             [](const AllowedCommand& a, const AllowedCommand& b) { return a.name < b.name; }),
              "the allowed commands must stay in ascending byte order of their names");

constexpr std::array<std::string_view, 4> kOpenerAllow = {"mailto:*", "tel:*", "http://*", "https://*"};

// Both conditions must hold: a page that is not local is refused even in window "main".
bool grant_matches(const Grant& grant, const CallOrigin& origin) {
  return origin.local && glob_match(grant.window_pattern, origin.window_label);
}

}  // namespace

// `star` remembers the last "*" met and `resume` the text position up to which it reaches. On a
// mismatch that "*" takes one more byte and the pattern after it starts over. For "a*bc" against
// "abbc", "*" first stands for nothing, then "c" meets the second "b", so "*" takes the first "b"
// and the rest matches "bc".
bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy match with one backtrack point: linear in practice, never exponential.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Going back to the last "*" is enough: it can absorb whatever an earlier one would have
      // taken.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so pattern left over here is a tail the text lacks: "ab" against "a"
  // stops with p at 1 of 2 and fails.
  return p == pattern.size();
}

// substr stops at the end of the name, so one shorter than the prefix just compares unequal.
bool is_plugin_call(std::string_view name) { return name.substr(0, kPluginPrefix.size()) == kPluginPrefix; }

std::string not_allowed_text(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

// lower_bound gives the first row not below the name, which still has to be compared for equality.
// An unknown name and a wrong origin get the same refusal text.
Result<void> check_plugin_call(std::string_view name, const CallOrigin& origin) {
  auto it = std::lower_bound(std::begin(kAllowed), std::end(kAllowed), name,
                             [](const AllowedCommand& c, std::string_view n) { return c.name < n; });
  // Every grant of a name is the same main-window grant, however often it is listed.
  if (it != std::end(kAllowed) && it->name == name && it->grant_count > 0 && grant_matches(kMainWindowGrant, origin))
    return success();
  return Error(not_allowed_text(name));
}

Result<void> check_open_url(std::string_view url) {
  for (auto pattern : kOpenerAllow)
    if (glob_match(pattern, url)) return success();
  return Error("Not allowed to open url " + std::string(url));
}

// Paths are compared as the exact text the dialog answered: no normalising,
// so "..", "." or symbolic links can never widen what was admitted.
std::string FsScope::key(const std::filesystem::path& path) { return path.string(); }

// Admitting a path twice changes nothing, and no method takes one back. Admitting a directory does
// not admit the files in it, since the whole text must match.
void FsScope::admit(const std::filesystem::path& path) {
  std::lock_guard hold(mutex_);
  admitted_.insert(key(path));
}

// A relative or empty path is refused before the set is searched. With "/a/x.txt" admitted,
// "/a/./x.txt" is still refused.
Result<void> FsScope::check(std::string_view path) const {
  std::lock_guard hold(mutex_);
  if (!path.empty() && path.front() == '/' && admitted_.count(std::string(path))) return success();
  return Error("forbidden path: " + std::string(path));
}

}  // namespace nuvel::context
