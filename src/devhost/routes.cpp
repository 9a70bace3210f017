#include "devhost/routes.h"

namespace nuvel::devhost {

namespace http = boost::beast::http;

namespace {

HttpResponse text_response(http::status status, const std::string& content_type, std::string body) {
  HttpResponse reply{status, 11};
  reply.set(http::field::content_type, content_type);
  reply.set(http::field::cache_control, "no-store");
  reply.body() = std::move(body);
  return reply;
}

constexpr std::string_view kInvoke = "/__invoke/";

}  // namespace

HttpResponse route(Host& host, const HttpRequest& request) {
  std::string_view target(request.target().data(), request.target().size());
  if (target.substr(0, kInvoke.size()) == kInvoke) {
    if (request.method() != http::verb::post)
      return text_response(http::status::method_not_allowed, "text/plain", "POST only\n");
    std::string name(target.substr(kInvoke.size()));
    Json args = Json::object();
    if (!request.body().empty()) {
      auto parsed = parse_json(request.body());
      if (!parsed) return text_response(http::status::bad_request, "application/json",
                                        "{\"err\":\"the request body is not JSON\"}");
      args = std::move(*parsed);
    }
    return text_response(http::status::ok, "application/json", host.call(name, std::move(args)));
  }
  return text_response(http::status::not_found, "text/plain", "not found\n");
}

}  // namespace nuvel::devhost
