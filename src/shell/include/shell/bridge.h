#pragma once
// The native end of the page bridge: one message per call, one answer per
// message. Platform-neutral; each platform's web view hands its script
// messages here and sends the answer text back to the page.
#include <functional>
#include <string>
#include <string_view>

#include "core/dispatcher.h"
#include "shell/plugins.h"

namespace nuvel::shell {

// Who sent a call: the address shown by the calling web view's top frame and
// the label of its window. The platform layer guarantees the message came
// from that top frame (its relay script lives only there).
struct Caller {
  std::string_view page_uri;
  std::string_view window_label;
};

// Runs a task on the main thread: at once when called there, else queued.
using MainThread = std::function<void(std::function<void()>)>;

class Bridge {
 public:
  Bridge(const CommandTable& table, AsyncRuntime& runtime, Plugins& plugins, MainThread main_thread)
      : table_(table), runtime_(runtime), plugins_(plugins), main_thread_(std::move(main_thread)) {}

  // `message` is the JSON text {"name": NAME, "args": {...}} the page sent.
  // `respond` is called exactly once, on the main thread, with the answer's
  // answer_line(), the same text the dev host answers.
  void handle(std::string_view message, const Caller& caller, const CallSource& source,
              std::function<void(std::string)> respond);

 private:
  const CommandTable& table_;
  AsyncRuntime& runtime_;
  Plugins& plugins_;
  MainThread main_thread_;
};

}  // namespace nuvel::shell
