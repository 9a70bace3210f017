#pragma once
// The one fixed origin at which the shell serves the embedded interface, and
// what the web view may do about every other address.
#include <string>
#include <string_view>

namespace nuvel::shell {

inline constexpr std::string_view kAppScheme = "nuvel";
inline constexpr std::string_view kAppOrigin = "nuvel://app";
// The root route; the scheme answers it with "/index.html", whose router then
// shows Inicio (it would treat "/index.html" itself as an unknown route).
inline constexpr std::string_view kStartUri = "nuvel://app/";
inline constexpr std::string_view kMainWindowLabel = "main";

// True for an address of the embedded interface ("nuvel://app/...").
bool is_app_uri(std::string_view uri);

// The request path of an address of the interface: "nuvel://app/a/b?x#y" -> "/a/b".
std::string app_request_path(std::string_view uri);

enum class Navigation {
  Allow,           // the embedded interface itself
  OpenExternally,  // refused in the web view, handed to the system's opener
  Refuse,          // refused, and nothing else happens
};

// The web view shows only the embedded interface. A link to a web, mail or
// telephone address that the user follows goes to the system instead; any
// other address, and any navigation the user did not start, is refused.
Navigation judge_navigation(std::string_view uri, bool user_gesture);

}  // namespace nuvel::shell
