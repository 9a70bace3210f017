#pragma once
// What the shell tells commands of the desktop session it runs in.
namespace nuvel::shell {

// Whether the session is GNOME's, as XDG_CURRENT_DESKTOP names it: a list of
// names separated by ':', one of them GNOME in any letter case.
bool gnome_session();

}  // namespace nuvel::shell
