#pragma once
// The dev host's HTTP routes: POST /__invoke/NAME and POST /__plugin/PLUGIN|COMMAND
// with the JSON arguments as body answer {"ok": ...} or {"err": ...}; the
// test endpoints set and read the recording platform; every other GET is a
// file of the embedded interface.
#include <vector>

#include "host.h"
#include "http/server.h"

namespace nuvel::devhost {

std::vector<http::Route> routes(Host& host);

}  // namespace nuvel::devhost
