#include "routes.h"

#include "context/interface_files.h"
#include "context/permissions.h"

namespace nuvel::devhost {

namespace bhttp = boost::beast::http;
using http::Request;
using http::RequestHead;
using http::Respond;
using http::Response;

namespace {

Response text_response(bhttp::status status, std::string_view content_type, std::string body) {
  Response reply{status, 11};
  reply.set(bhttp::field::content_type, boost::beast::string_view(content_type.data(), content_type.size()));
  reply.set(bhttp::field::cache_control, "no-store");
  reply.body() = std::move(body);
  return reply;
}

Response json_answer(std::string line) { return text_response(bhttp::status::ok, "application/json", std::move(line)); }

Response json_error(bhttp::status status, const std::string& text) {
  return text_response(status, "application/json", answer_line(error_answer(text)));
}

constexpr std::string_view kInvoke = "/__invoke/";
constexpr std::string_view kPlugin = "/__plugin/";

// Calls carry whole backup documents; the rest is small.
constexpr std::size_t kCallBodyLimit = 64 * 1024 * 1024;

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

std::string_view view(boost::beast::string_view text) { return {text.data(), text.size()}; }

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
bool from_this_machine(const RequestHead& head) {
  if (!is_loopback_host(view(head[bhttp::field::host]))) return false;
  auto origin_field = head.find(bhttp::field::origin);
  if (origin_field == head.end()) return true;
  std::string_view origin = view(origin_field->value());
  return starts_with(origin, "http://") && is_loopback_host(origin.substr(7));
}

using Check = std::function<std::optional<Response>(const RequestHead&)>;

// Refuses callers from elsewhere first, then any method but `method`.
Check local_callers_using(bhttp::verb method, const char* refusal) {
  return [method, refusal](const RequestHead& head) -> std::optional<Response> {
    if (!from_this_machine(head))
      return json_error(bhttp::status::forbidden, "the dev host answers only pages it serves on this machine");
    if (method != bhttp::verb::unknown && head.method() != method)
      return text_response(bhttp::status::method_not_allowed, "text/plain", refusal);
    return std::nullopt;
  };
}

std::optional<Response> pages_only(const RequestHead& head) {
  if (head.method() != bhttp::verb::get && head.method() != bhttp::verb::head)
    return text_response(bhttp::status::method_not_allowed, "text/plain", "GET only\n");
  return std::nullopt;
}

// The JSON of a call's body; an empty body is {}.
std::optional<Json> call_args(const Request& request) {
  if (request.body().empty()) return Json::object();
  auto parsed = parse_json(request.body());
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// The interface's files, answered the way the desktop shell answers the web view.
void interface_file(Request request, Respond respond) {
  std::string_view target = view(request.target());
  std::string_view path = target.substr(0, target.find_first_of("?#"));
  auto file = context::lookup_interface_file(path);
  if (!file) return respond(text_response(bhttp::status::not_found, "text/plain", "not found\n"));
  respond(text_response(bhttp::status::ok, file->content_type, std::string(file->bytes)));
}

// A call runs on the main thread; `run` gets the decoded name after `prefix`.
template <class Run>
http::Route call_route(Host& host, std::string_view prefix, Run run) {
  auto handle = [&host, prefix, run](Request request, Respond respond) {
    host.on_main_thread([&host, prefix, run, request = std::move(request), respond]() mutable {
      auto args = call_args(request);
      if (!args) return respond(json_error(bhttp::status::bad_request, "the request body is not JSON"));
      std::string name = context::percent_decode(view(request.target()).substr(prefix.size()));
      run(host, name, std::move(*args), [respond](std::string line) { respond(json_answer(std::move(line))); });
    });
  };
  return {std::string(prefix), true, kCallBodyLimit, local_callers_using(bhttp::verb::post, "POST only\n"), handle};
}

void set_plugin_answers(Host& host, Request request, Respond respond) {
  host.on_main_thread([&host, request = std::move(request), respond] {
    auto answers = call_args(request);
    if (!answers || !host.platform.set_answers(*answers))
      return respond(json_error(bhttp::status::bad_request, answers_shape_text()));
    respond(json_answer(answer_line({true, "null"})));
  });
}

void plugin_calls(Host& host, Respond respond) {
  host.on_main_thread([&host, respond] { respond(json_answer(dump_compact(host.platform.calls()))); });
}

}  // namespace

std::vector<http::Route> routes(Host& host) {
  std::vector<http::Route> all;
  all.push_back(call_route(host, kInvoke, [](Host& h, const std::string& name, Json args, LineAnswer done) {
    h.call(name, std::move(args), std::move(done));
  }));
  all.push_back(call_route(host, kPlugin, [](Host& h, const std::string& name, Json args, LineAnswer done) {
    h.call_plugin("plugin:" + name, args, std::move(done));
  }));
  all.push_back({"/__test/plugin-answers", false, 1024 * 1024, local_callers_using(bhttp::verb::post, "POST only\n"),
                 [&host](Request request, Respond respond) { set_plugin_answers(host, std::move(request), respond); }});
  all.push_back({"/__test/plugin-calls", false, 1024 * 1024, local_callers_using(bhttp::verb::get, "GET only\n"),
                 [&host](Request, Respond respond) { plugin_calls(host, respond); }});
  // Any other test address is refused to other pages like the endpoints are,
  // then looked up as a file.
  all.push_back({"/__test/", true, 1024 * 1024,
                 [](const RequestHead& head) {
                   auto refused = local_callers_using(bhttp::verb::unknown, "")(head);
                   return refused ? refused : pages_only(head);
                 },
                 interface_file});
  all.push_back({"", true, 1024 * 1024, pages_only, interface_file});
  return all;
}

}  // namespace nuvel::devhost
