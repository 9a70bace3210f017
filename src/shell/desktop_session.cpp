/*
 * Tells whether the session is GNOME by walking the colon-separated names in XDG_CURRENT_DESKTOP,
 * ignoring case; an unset variable means no.
 */
#include "shell/desktop_session.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace nuvel::shell {

bool gnome_session() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (!desktop) return false;
  constexpr std::string_view kGnome = "GNOME";
  std::string_view names(desktop);
  for (;;) {
    const auto colon = names.find(':');
    const std::string_view name = names.substr(0, colon);
    // Only whole names match: in "ubuntu:GNOME" the six-letter first name fails here and the
    // second one matches.
    bool same = name.size() == kGnome.size();
    for (std::size_t i = 0; same && i < name.size(); ++i)
      same = std::toupper(static_cast<unsigned char>(name[i])) == kGnome[i];
    if (same) return true;
    if (colon == std::string_view::npos) return false;
    names.remove_prefix(colon + 1);
  }
}

}  // namespace nuvel::shell
