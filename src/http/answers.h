#pragma once
// The answers the layer gives itself, before any route has a say.
#include <string>

#include "http/server.h"

namespace nuvel::http::detail {

// A head that is not HTTP/1.x: a broken request line, field or framing.
Response bad_request(const std::string& reason);
// A body over its route's limit.
Response too_large();
// A body that broke off before its end.
Response body_broke_off(const std::string& reason);
// A target that no route takes.
Response not_found();
// A route that failed with an exception instead of an answer.
Response internal_error();

}  // namespace nuvel::http::detail
