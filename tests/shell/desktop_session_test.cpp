/*
 * Runs gnome_session() against a table of XDG_CURRENT_DESKTOP values, the unset variable among
 * them, then puts the process's own value back so that later tests see the environment they
 * expect.
 */
#include "shell/desktop_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace nuvel::shell;

TEST(DesktopSession, GnomeIsOneOfTheNamedDesktops) {
  struct Case {
    const char* desktop;  // null: the variable is not set
    bool gnome;
  } cases[] = {
      {"GNOME", true}, {"ubuntu:GNOME", true}, {"gnome", true}, {"GNOME-Flashback:Unity", false},
      {"KDE", false},  {"GNOMEX", false},      {"", false},     {nullptr, false},
  };
  const char* saved = std::getenv("XDG_CURRENT_DESKTOP");
  // Copied into a string because the setenv and unsetenv calls below may invalidate the pointer
  // that getenv returned.
  const std::optional<std::string> saved_value = saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const auto& c : cases) {
    if (c.desktop)
      setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
    else
      unsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_EQ(gnome_session(), c.gnome) << (c.desktop ? c.desktop : "(not set)");
  }
  if (saved_value)
    setenv("XDG_CURRENT_DESKTOP", saved_value->c_str(), 1);
  else
    unsetenv("XDG_CURRENT_DESKTOP");
}
