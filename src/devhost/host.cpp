#include "host.h"

#include <future>
#include <iostream>
#include <stdexcept>

namespace nuvel::devhost {

std::string Host::call(const std::string& name, Json args) {
  const Command* command = table.find(name);
  if (!command) return answer_line(error_answer(command_not_found_text(name)));
  CallSource source{state.get(), &app, &window};
  std::promise<Answer> answered;
  auto answer = answered.get_future();
  {
    std::unique_lock<std::mutex> hold(main_thread, std::defer_lock);
    if (command->mode == Mode::Sync) hold.lock();
    dispatch_command(table, runtime, name, std::move(args), source,
                     [&answered](Answer a) { answered.set_value(std::move(a)); });
  }
  return answer_line(answer.get());
}

namespace {

Result<void> fail_holding_database(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  throw std::runtime_error("forced failure while holding the database lock");
}

Result<void> fail_holding_server(EstadoApp& state) {
  auto server = state.servidor.lock();
  if (!server) return server.error();
  throw std::runtime_error("forced failure while holding the server lock");
}

}  // namespace

void add_test_hooks(CommandTable& table) {
  table.add("__test_fail_holding_database", Mode::Sync, fail_holding_database, in::state);
  table.add("__test_fail_holding_server", Mode::Sync, fail_holding_server, in::state);
}

int run_batch(Host& host) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto request = parse_json(line);
    if (!request || !request->is_object() || !request->contains("cmd") || !(*request)["cmd"].is_string()) {
      std::cout << answer_line(error_answer("invalid request line: expected {\"cmd\": NAME, \"args\": {...}}"))
                << std::endl;
      continue;
    }
    Json args = request->contains("args") ? (*request)["args"] : Json::object();
    std::cout << host.call((*request)["cmd"].get<std::string>(), std::move(args)) << std::endl;
  }
  return 0;
}

}  // namespace nuvel::devhost
