#include "shell/bridge.h"

#include <memory>
#include <utility>

#include "context/permissions.h"
#include "shell/origin.h"

namespace nuvel::shell {

void Bridge::handle(std::string_view message, const Caller& caller, const CallSource& source,
                    std::function<void(std::string)> respond) {
  auto request = parse_json(message);
  if (!request || !request->is_object() || !request->contains("name") || !(*request)["name"].is_string())
    return respond(answer_line(error_answer("invalid bridge call: expected {\"name\": NAME, \"args\": {...}}")));
  std::string name = (*request)["name"].get<std::string>();
  Json args = request->contains("args") ? std::move((*request)["args"]) : Json::object();

  context::CallOrigin origin{caller.window_label, is_app_uri(caller.page_uri)};
  // Our own commands answer only the embedded interface in window `main`,
  // exactly as the granted plugin commands do.
  if (!origin.local || origin.window_label != kMainWindowLabel)
    return respond(answer_line(error_answer(context::not_allowed_text(name))));

  if (context::is_plugin_call(name)) {
    if (auto allowed = context::check_plugin_call(name, origin); !allowed)
      return respond(answer_line(error_answer(allowed.error().text())));
    return plugins_.call(name, args, [respond, main = main_thread_](Answer a) {
      main([respond, line = answer_line(std::move(a))]() mutable { respond(std::move(line)); });
    });
  }

  // Asynchronous commands answer from a worker; the answer travels back to
  // the main thread, where the page's reply object lives. The answer's text
  // is moved all the way: a list or an export runs to megabytes.
  bool known =
      dispatch_command(table_, runtime_, name, std::move(args), source, [respond, main = main_thread_](Answer a) {
        main([respond, line = answer_line(std::move(a))]() mutable { respond(std::move(line)); });
      });
  if (!known) respond(answer_line(error_answer(command_not_found_text(name))));
}

}  // namespace nuvel::shell
