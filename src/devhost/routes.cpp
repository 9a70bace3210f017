#include "routes.h"

#include "context/interface_files.h"
#include "context/permissions.h"

namespace nuvel::devhost {

namespace http = boost::beast::http;

namespace {

HttpResponse text_response(http::status status, std::string_view content_type, std::string body) {
  HttpResponse reply{status, 11};
  reply.set(http::field::content_type, boost::beast::string_view(content_type.data(), content_type.size()));
  reply.set(http::field::cache_control, "no-store");
  reply.body() = std::move(body);
  return reply;
}

HttpResponse json_error(http::status status, const std::string& text) {
  return text_response(status, "application/json", answer_line(error_answer(text)));
}

constexpr std::string_view kInvoke = "/__invoke/";
constexpr std::string_view kPlugin = "/__plugin/";
constexpr std::string_view kPluginAnswers = "/__test/plugin-answers";
constexpr std::string_view kPluginCalls = "/__test/plugin-calls";

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// "127.0.0.1", "localhost" or "[::1]", with or without ":PORT".
bool is_loopback_host(std::string_view host) {
  for (std::string_view name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (!starts_with(host, name)) continue;
    std::string_view port = host.substr(name.size());
    if (port.empty()) return true;
    if (port.size() < 2 || port.size() > 6 || port[0] != ':') return false;
    return port.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
  }
  return false;
}

// Calls run commands on the user's data, so they are answered only for pages
// served on this machine: any other web page open in the same browser could
// otherwise post to the loopback port (directly, or through a host name that
// resolves to it). Clients that send no Origin, such as scripts and tests, pass.
bool from_this_machine(const HttpRequest& request) {
  auto host = request[http::field::host];
  if (!is_loopback_host(std::string_view(host.data(), host.size()))) return false;
  auto origin_field = request.find(http::field::origin);
  if (origin_field == request.end()) return true;
  std::string_view origin(origin_field->value().data(), origin_field->value().size());
  return starts_with(origin, "http://") && is_loopback_host(origin.substr(7));
}

// The JSON object of a call's body; an empty body is {}.
std::optional<Json> call_args(const HttpRequest& request) {
  if (request.body().empty()) return Json::object();
  auto parsed = parse_json(request.body());
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// The interface's files, answered the way the desktop shell answers the web view.
HttpResponse interface_file(const HttpRequest& request, std::string_view target) {
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return text_response(http::status::method_not_allowed, "text/plain", "GET only\n");
  std::string_view path = target.substr(0, target.find_first_of("?#"));
  auto file = context::lookup_interface_file(path);
  if (!file) return text_response(http::status::not_found, "text/plain", "not found\n");
  return text_response(http::status::ok, file->content_type, std::move(file->bytes));
}

}  // namespace

HttpResponse route(Host& host, const HttpRequest& request) {
  std::string_view target(request.target().data(), request.target().size());
  bool invoke = starts_with(target, kInvoke);
  bool plugin = starts_with(target, kPlugin);
  if ((invoke || plugin || starts_with(target, "/__test/")) && !from_this_machine(request))
    return json_error(http::status::forbidden, "the dev host answers only pages it serves on this machine");
  if (invoke || plugin) {
    if (request.method() != http::verb::post)
      return text_response(http::status::method_not_allowed, "text/plain", "POST only\n");
    auto args = call_args(request);
    if (!args) return json_error(http::status::bad_request, "the request body is not JSON");
    if (invoke) {
      std::string name = context::percent_decode(target.substr(kInvoke.size()));
      return text_response(http::status::ok, "application/json", host.call(name, std::move(*args)));
    }
    std::string name = "plugin:" + context::percent_decode(target.substr(kPlugin.size()));
    // The same permission set as the desktop shell, so a page that works here
    // is not refused there.
    if (auto allowed = context::check_plugin_call(name, {"main", true}); !allowed)
      return text_response(http::status::ok, "application/json", answer_line(error_answer(allowed.error().text())));
    return text_response(http::status::ok, "application/json", answer_line(host.plugins.call(name, *args)));
  }
  if (target == kPluginAnswers) {
    if (request.method() != http::verb::post)
      return text_response(http::status::method_not_allowed, "text/plain", "POST only\n");
    auto answers = call_args(request);
    if (!answers || !host.plugins.set_answers(*answers))
      return json_error(http::status::bad_request,
                        "expected {\"plugin:NAME|COMMAND\": {\"ok\": VALUE} or {\"err\": TEXT}, ...}");
    return text_response(http::status::ok, "application/json", answer_line({true, "null"}));
  }
  if (target == kPluginCalls) {
    if (request.method() != http::verb::get)
      return text_response(http::status::method_not_allowed, "text/plain", "GET only\n");
    return text_response(http::status::ok, "application/json", dump_compact(host.plugins.calls()));
  }
  return interface_file(request, target);
}

}  // namespace nuvel::devhost
