/*
 * Builds the fixed error answers as plain values; the session that sends one sets its keep-alive
 * and length framing, so neither is set here.
 */
#include "answers.h"

namespace nuvel::http::detail {

namespace bhttp = boost::beast::http;

namespace {

Response plain_text(bhttp::status status, std::string body) {
  // 11 is Beast's notation for HTTP/1.1; Session::send turns it into 10 for an HTTP/1.0 request.
  Response response{status, 11};
  response.set(bhttp::field::content_type, "text/plain; charset=utf-8");
  response.body() = std::move(body);
  return response;
}

}  // namespace

Response bad_request(const std::string& reason) {
  return plain_text(bhttp::status::bad_request, "Bad request: " + reason);
}

// The words the local sync server answers an oversized upload with.
Response too_large() {
  return plain_text(bhttp::status::payload_too_large, "Failed to buffer the request body: length limit exceeded");
}

Response body_broke_off(const std::string& reason) {
  return plain_text(bhttp::status::bad_request, "Failed to buffer the request body: " + reason);
}

Response not_found() { return Response{bhttp::status::not_found, 11}; }

// The session calls this from catch (...), so no exception text reaches the client.
Response internal_error() { return plain_text(bhttp::status::internal_server_error, "Internal error"); }

}  // namespace nuvel::http::detail
