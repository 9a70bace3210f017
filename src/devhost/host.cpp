#include "host.h"

#include <boost/asio/post.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "files/files.h"
#include "shell/origin.h"

namespace nuvel::devhost {

void Host::call(const std::string& name, Json args, LineAnswer respond) {
  CallSource source{state.get(), &app, &window, &picked};
  bool known = dispatch_command(table, runtime, name, std::move(args), source,
                                [respond](Answer a) { respond(answer_line(std::move(a))); });
  if (!known) respond(answer_line(error_answer(command_not_found_text(name))));
}

void Host::call_plugin(const std::string& name, const Json& args, LineAnswer respond) {
  // The page this host serves stands where the desktop's embedded interface does.
  if (auto allowed = context::check_plugin_call(name, {shell::kMainWindowLabel, true}); !allowed)
    return respond(answer_line(error_answer(allowed.error().text())));
  platform.record(name, args);
  plugins.call(name, args, [respond](Answer a) { respond(answer_line(std::move(a))); });
}

void Host::on_main_thread(std::function<void()> task) { boost::asio::post(main_thread, std::move(task)); }

std::string Host::call_and_wait(const std::string& name, Json args) {
  std::promise<std::string> answered;
  auto answer = answered.get_future();
  on_main_thread([this, name, args = std::move(args), &answered]() mutable {
    call(name, std::move(args), [&answered](std::string line) { answered.set_value(std::move(line)); });
  });
  return answer.get();
}

void Host::finish() {
  main_thread.join();
  runtime.join();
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

// Standard input read in blocks, a line at a time: through std::cin, kept in
// step with C's stdio, a line is read a byte at a time, which for an import
// line carrying a backup of many megabytes takes longer than the import.
// read(2) hands over what the pipe holds, so a caller that waits for each
// answer before it writes the next line is answered at once; fread would
// wait for a whole block or the end of the input.
class LineReader {
 public:
  // The next line without its line break; false at the end of the input.
  // A last line without a line break counts, as std::getline counts it.
  bool next(std::string& line) {
    line.clear();
    for (;;) {
      if (at_ == end_) {
        at_ = 0;
        ssize_t got = ::read(STDIN_FILENO, block_, sizeof block_);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return !line.empty();
        end_ = static_cast<std::size_t>(got);
      }
      const char* from = block_ + at_;
      const void* found = std::memchr(from, '\n', end_ - at_);
      if (found) {
        const auto* newline = static_cast<const char*>(found);
        line.append(from, newline);
        at_ = static_cast<std::size_t>(newline - block_) + 1;
        return true;
      }
      line.append(from, end_ - at_);
      at_ = end_;
    }
  }

 private:
  char block_[64 * 1024];
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

void add_test_hooks(CommandTable& table) {
  table.add("__test_fail_holding_database", Mode::Sync, fail_holding_database, in::state);
  table.add("__test_fail_holding_server", Mode::Sync, fail_holding_server, in::state);
}

namespace {

// All of `bytes` on standard output, through write(2) so that a failure is
// the system's own (a full disk, a file-size limit) and nothing waits in a
// buffer past the command it answers. The reason when it could not.
std::optional<std::string> write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return files::error_text(std::error_code(errno, std::generic_category()));
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return std::nullopt;
}

}  // namespace

// A caller that cannot read an answer cannot tell what was done: the run ends
// at the first answer that could not be written, with a status and a line
// that say so, and the commands before it stay done.
int run_batch(Host& host) {
  auto input = std::make_unique<LineReader>();
  std::string line;
  while (input->next(line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto request = parse_json(line);
    std::string answer;
    if (!request || !request->is_object() || !request->contains("cmd") || !(*request)["cmd"].is_string()) {
      answer = answer_line(error_answer("invalid request line: expected {\"cmd\": NAME, \"args\": {...}}"));
    } else {
      Json args = request->contains("args") ? std::move((*request)["args"]) : Json::object();
      answer = host.call_and_wait((*request)["cmd"].get<std::string>(), std::move(args));
    }
    auto failure = write_out(answer);
    if (!failure) failure = write_out("\n");
    give_back_answer_buffer(std::move(answer));
    if (failure) {
      std::cerr << "nuvel-devhost: an answer could not be written: " << *failure << std::endl;
      return kAnswerNotWrittenStatus;
    }
  }
  return 0;
}

}  // namespace nuvel::devhost
