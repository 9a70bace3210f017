#pragma once
// The command dispatcher: the one door from the page to native code. A call
// names a command exactly; its inputs are taken in the order of its row (shell
// inputs first, then each argument by key and kind); the body answers a result
// or one error text; every recognised call is answered exactly once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/answer.h"
#include "core/args.h"
#include "core/estado_app.h"
#include "core/json.h"
#include "core/result.h"
#include "core/shell_inputs.h"

namespace nuvel {

enum class Mode { Sync, Async };

// ---- Inputs ----

namespace in {

struct State {
  using type = std::reference_wrapper<EstadoApp>;
  Result<type> take(const CallSource& source, const Json&, std::string_view command) const;
};
struct App {
  using type = std::reference_wrapper<const AppHandle>;
  Result<type> take(const CallSource& source, const Json&, std::string_view command) const;
};
struct CallingWindow {
  using type = std::reference_wrapper<Window>;
  Result<type> take(const CallSource& source, const Json&, std::string_view command) const;
};
struct Files {
  using type = std::reference_wrapper<PickedFiles>;
  Result<type> take(const CallSource& source, const Json&, std::string_view command) const;
};

// A text is moved out of the call's arguments, which the call owns and
// reads once: an import's argument is a whole backup.
struct Text {
  const char* key;
  using type = std::string;
  Result<type> take(const CallSource&, Json& args, std::string_view command) const;
};
struct OptionalText {
  const char* key;
  using type = std::optional<std::string>;
  Result<type> take(const CallSource&, Json& args, std::string_view command) const;
};
struct Integer {
  const char* key;
  using type = std::int64_t;
  Result<type> take(const CallSource&, const Json& args, std::string_view command) const;
};
struct Port {
  const char* key;
  using type = std::uint16_t;
  Result<type> take(const CallSource&, const Json& args, std::string_view command) const;
};
struct Boolean {
  const char* key;
  using type = bool;
  Result<type> take(const CallSource&, const Json& args, std::string_view command) const;
};
struct OptionalInteger {
  const char* key;
  using type = std::optional<std::int64_t>;
  Result<type> take(const CallSource&, const Json& args, std::string_view command) const;
};
struct OptionalIntegerList {
  const char* key;
  using type = std::optional<std::vector<std::int64_t>>;
  Result<type> take(const CallSource&, const Json& args, std::string_view command) const;
};

inline constexpr State state{};
inline constexpr App app{};
inline constexpr CallingWindow window{};
inline constexpr Files files{};
inline Text text(const char* key) { return {key}; }
inline OptionalText optional_text(const char* key) { return {key}; }
inline Integer integer(const char* key) { return {key}; }
inline Port port(const char* key) { return {key}; }
inline Boolean boolean(const char* key) { return {key}; }
inline OptionalInteger optional_integer(const char* key) { return {key}; }
inline OptionalIntegerList optional_integer_list(const char* key) { return {key}; }

}  // namespace in

// ---- The table ----

struct Command {
  Mode mode;
  // `args` belongs to the call: its inputs may move their values out.
  std::function<Answer(const CallSource&, Json&)> run;
};

class CommandTable {
 public:
  // Adds one command. `inputs` are taken in order and handed to `body` as its
  // parameters; the body answers a Result<T>.
  template <class Body, class... Inputs>
  void add(std::string name, Mode mode, Body body, Inputs... inputs) {
    std::string command = name;
    auto run = [command, body, inputs...](const CallSource& source, Json& args) -> Answer {
      return take_and_run<0>(command, body, source, args, std::tuple<Inputs...>(inputs...), std::tuple<>());
    };
    commands_[std::move(name)] = Command{mode, std::move(run)};
  }

  const Command* find(std::string_view name) const;
  std::vector<std::string> names() const;
  std::size_t size() const { return commands_.size(); }

 private:
  // Takes input I, stops at the first one that cannot be taken, then runs.
  template <std::size_t I, class Body, class Inputs, class Taken>
  static Answer take_and_run(const std::string& command, const Body& body, const CallSource& source, Json& args,
                             const Inputs& inputs, Taken taken) {
    if constexpr (I == std::tuple_size_v<Inputs>) {
      return to_answer(std::apply(body, std::move(taken)));
    } else {
      auto value = std::get<I>(inputs).take(source, args, command);
      if (!value) return error_answer(value.error().text());
      return take_and_run<I + 1>(command, body, source, args, inputs,
                                 std::tuple_cat(std::move(taken), std::make_tuple(std::move(value.value()))));
    }
  }

  std::unordered_map<std::string, Command> commands_;
};

// The asynchronous runtime: a pool of one worker per logical processor,
// started on first use, so nothing runs in the background until a command
// asks for it.
class AsyncRuntime {
 public:
  AsyncRuntime();
  ~AsyncRuntime();
  void post(std::function<void()> task);
  void join();  // waits for every posted task; the runtime can't be used after

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

// Dispatches one call. Answers true for a recognised name (the responder is
// called exactly once, before return for a synchronous command, from a worker
// for an asynchronous one) and false without answering for any other name.
bool dispatch_command(const CommandTable& table, AsyncRuntime& runtime, std::string_view name, Json args,
                      const CallSource& source, Responder respond);

// The shell's text for a name that is not in the table.
std::string command_not_found_text(std::string_view name);

}  // namespace nuvel
