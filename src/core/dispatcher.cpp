/*
 * Turns a named call with JSON arguments into one Answer. dispatch_command looks the name up in a
 * CommandTable and runs the row's stored function, which calls the take methods here in turn and
 * passes their values to the body. A take that fails yields an error text, which becomes the
 * answer without the body running. Synchronous commands run on the caller's thread, the others on
 * a thread pool created by the first post. The table, and whatever a queued call refers to, must
 * stay alive until that call has run.
 */
#include "core/dispatcher.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

namespace nuvel {

// ---- Inputs ----

namespace in {
namespace {

constexpr std::string_view kMissing = "missing required key";

}  // namespace

// The shell inputs ignore the JSON and turn a null handle into an error, so a body takes a plain
// reference and needs no null check.
Result<State::type> State::take(const CallSource& source, const Json&, std::string_view command) const {
  if (!source.state) return Error("state `EstadoApp` is not registered for command `" + std::string(command) + "`");
  return std::ref(*source.state);
}

Result<App::type> App::take(const CallSource& source, const Json&, std::string_view command) const {
  if (!source.app) return Error("no application handle for command `" + std::string(command) + "`");
  return std::cref(*source.app);
}

Result<CallingWindow::type> CallingWindow::take(const CallSource& source, const Json&, std::string_view command) const {
  if (!source.window)
    return Error("command `" + std::string(command) + "` needs the calling window, and the caller has none");
  return std::ref(*source.window);
}

Result<Files::type> Files::take(const CallSource& source, const Json&, std::string_view command) const {
  if (!source.files)
    return Error("command `" + std::string(command) +
                 "` reads or writes a file the user picks, and the caller has no dialogs");
  return std::ref(*source.files);
}

Result<Text::type> Text::take(const CallSource&, Json& args, std::string_view command) const {
  const Json* v = find_member(args, key);
  if (!v) return Error(invalid_args_text(key, command, kMissing));
  if (!v->is_string()) return Error(invalid_args_text(key, command, "expected a string"));
  // The cast is sound because `args` itself is not const; only find_member's return type adds the
  // const. The string left behind is moved from, so two inputs of one command must not read the
  // same key.
  return std::move(const_cast<Json*>(v)->get_ref<std::string&>());
}

Result<OptionalText::type> OptionalText::take(const CallSource&, Json& args, std::string_view command) const {
  const Json* v = find_member(args, key);
  // A missing key and an explicit null both give an empty optional, while "" gives an optional
  // holding an empty text.
  if (!v || v->is_null()) return type();
  if (!v->is_string()) return Error(invalid_args_text(key, command, "expected a string or null"));
  return type(std::move(const_cast<Json*>(v)->get_ref<std::string&>()));
}

Result<Integer::type> Integer::take(const CallSource&, const Json& args, std::string_view command) const {
  const Json* v = find_member(args, key);
  if (!v) return Error(invalid_args_text(key, command, kMissing));
  auto n = as_i64(*v);
  if (!n) return Error(invalid_args_text(key, command, "expected a signed 64-bit integer"));
  return *n;
}

Result<Port::type> Port::take(const CallSource&, const Json& args, std::string_view command) const {
  const Json* v = find_member(args, key);
  if (!v) return Error(invalid_args_text(key, command, kMissing));
  auto n = as_i64(*v);
  // The range is checked before the narrowing cast, which would otherwise wrap: 65536 would become
  // 0 and -1 would become 65535.
  if (!n || *n < 0 || *n > 65535) return Error(invalid_args_text(key, command, "expected an integer from 0 to 65535"));
  return static_cast<std::uint16_t>(*n);
}

Result<Boolean::type> Boolean::take(const CallSource&, const Json& args, std::string_view command) const {
  const Json* v = find_member(args, key);
  if (!v) return Error(invalid_args_text(key, command, kMissing));
  if (!v->is_boolean()) return Error(invalid_args_text(key, command, "expected a boolean"));
  return v->get<bool>();
}

Result<OptionalInteger::type> OptionalInteger::take(const CallSource&, const Json& args,
                                                    std::string_view command) const {
  const Json* v = find_member(args, key);
  if (!v || v->is_null()) return type();
  auto n = as_i64(*v);
  if (!n) return Error(invalid_args_text(key, command, "expected a signed 64-bit integer or null"));
  return type(*n);
}

Result<OptionalIntegerList::type> OptionalIntegerList::take(const CallSource&, const Json& args,
                                                            std::string_view command) const {
  const Json* v = find_member(args, key);
  if (!v || v->is_null()) return type();
  if (!v->is_array()) return Error(invalid_args_text(key, command, "expected an array of integers or null"));
  std::vector<std::int64_t> list;
  list.reserve(v->size());
  // One bad element refuses the whole list: [1, "2"] is an error, not [1]. An empty array gives a
  // present but empty list, distinct from null.
  for (const auto& element : *v) {
    auto n = as_i64(element);
    if (!n) return Error(invalid_args_text(key, command, "expected an array of signed 64-bit integers"));
    list.push_back(*n);
  }
  return type(std::move(list));
}

}  // namespace in

// ---- The table ----

const Command* CommandTable::find(std::string_view name) const {
  // The pointer returned stays good while other commands are added, since an unordered_map does
  // not move its elements when it grows.
  auto it = commands_.find(std::string(name));
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> list;
  for (const auto& entry : commands_) list.push_back(entry.first);
  // The map's order is unspecified, so sorting makes the list the same on every run.
  std::sort(list.begin(), list.end());
  return list;
}

// ---- The runtime ----

struct AsyncRuntime::Pool {
  std::once_flag started;
  std::unique_ptr<boost::asio::thread_pool> pool;
};

AsyncRuntime::AsyncRuntime() : pool_(std::make_unique<Pool>()) {}
// Joining first lets queued tasks finish; the pool's own destructor would stop it and could drop
// those not yet started.
AsyncRuntime::~AsyncRuntime() { join(); }

void AsyncRuntime::post(std::function<void()> task) {
  std::call_once(pool_->started, [this] {
    // hardware_concurrency may answer 0 when the count is unknown, hence the minimum of one
    // worker.
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    pool_->pool = std::make_unique<boost::asio::thread_pool>(workers);
  });
  boost::asio::post(*pool_->pool, std::move(task));
}

void AsyncRuntime::join() {
  // With nothing ever posted there is no pool, and this returns at once.
  if (pool_ && pool_->pool) pool_->pool->join();
}

// ---- Dispatching ----

namespace {

// A body that throws is a fault: the call is still answered once, and a lock
// the body held is left poisoned by its guard.
Answer run_guarded(const Command& command, const CallSource& source, Json& args) {
  // Only the command runs inside the guard. The responder is called outside it, so a responder
  // that throws cannot cause a second answer.
  try {
    return command.run(source, args);
  } catch (const std::exception& fault) {
    return error_answer(std::string("internal error: ") + fault.what());
  } catch (...) {
    return error_answer("internal error");
  }
}

}  // namespace

bool dispatch_command(const CommandTable& table, AsyncRuntime& runtime, std::string_view name, Json args,
                      const CallSource& source, Responder respond) {
  const Command* command = table.find(name);
  if (!command) return false;
  if (command->mode == Mode::Sync) {
    respond(run_guarded(*command, source, args));
    return true;
  }
  // The caller may have returned before a worker starts, so the task holds its own source,
  // arguments and responder, but only a pointer to the command. It is mutable because inputs move
  // values out of `args`.
  runtime.post([command, source, args = std::move(args), respond = std::move(respond)]() mutable {
    respond(run_guarded(*command, source, args));
  });
  // Here true means queued: the answer may come before or after this return.
  return true;
}

std::string command_not_found_text(std::string_view name) { return "command " + std::string(name) + " not found"; }

}  // namespace nuvel
