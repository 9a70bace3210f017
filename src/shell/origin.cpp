/*
 * Decides which addresses belong to the embedded interface, what path they ask for and whether a
 * navigation may go on.
 */
#include "shell/origin.h"

#include "context/permissions.h"

namespace nuvel::shell {

bool is_app_uri(std::string_view uri) {
  if (uri.substr(0, kAppOrigin.size()) != kAppOrigin) return false;
  // The host must end right there, or "nuvel://app.example/" would pass.
  return uri.size() == kAppOrigin.size() || uri[kAppOrigin.size()] == '/';
}

std::string app_request_path(std::string_view uri) {
  if (!is_app_uri(uri)) return "/";
  std::string_view path = uri.substr(kAppOrigin.size());
  path = path.substr(0, path.find_first_of("?#"));
  return path.empty() ? std::string("/") : std::string(path);
}

Navigation judge_navigation(std::string_view uri, bool user_gesture) {
  if (is_app_uri(uri)) return Navigation::Allow;
  // Without a user gesture the address is refused before its scope is looked at.
  if (user_gesture && context::check_open_url(uri)) return Navigation::OpenExternally;
  return Navigation::Refuse;
}

}  // namespace nuvel::shell
