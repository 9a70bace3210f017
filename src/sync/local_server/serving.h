#pragma once
// How the local server serves: where it listens, the HTTP layer's limits and
// the pace of bad logins. The start uses the defaults; tests confine it to
// loopback and stretch its times, so that what they check never hangs on
// how fast the machine is.
#include <string>

#include "http/server.h"
#include "local_server/routes.h"
#include "sync/local_server.h"

namespace nuvel::sync {

http::Limits serving_limits();

struct ServingOptions {
  std::string address = "0.0.0.0";  // every IPv4 interface
  http::Limits limits = serving_limits();
  LoginPace login_pace;
};

Result<std::shared_ptr<ServidorActivo>> start_local_server(const std::filesystem::path& data_dir, std::uint16_t port,
                                                           std::string password, const ServingOptions& options);

}  // namespace nuvel::sync
