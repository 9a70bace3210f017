#pragma once
// The dev host: the real native side behind a line protocol and a loopback
// HTTP server, for tests that drive it end to end. A test tool, not a product.
#include <boost/asio/thread_pool.hpp>

#include <functional>
#include <memory>
#include <string>

#include "context/permissions.h"
#include "core/answer.h"
#include "core/dispatcher.h"
#include "core/estado_app.h"
#include "recording_host.h"
#include "shell/plugins.h"

namespace nuvel::devhost {

// Stands in for window `main`, whose title bar keeps the system's colours.
class HostWindow : public Window {
 public:
  void set_caption_color(std::string_view) override {}
};

// Hands on the page's answer text, {"ok":VALUE} or {"err":TEXT}; from the
// main thread or a worker of the runtime.
using LineAnswer = std::function<void(std::string)>;

struct Host {
  CommandTable table;
  AsyncRuntime runtime;
  std::unique_ptr<EstadoApp> state;
  AppHandle app;
  HostWindow window;
  RecordingHost platform;
  context::FsScope fs_scope;
  shell::ScopedFiles picked{fs_scope, platform};
  shell::Plugins plugins{platform, picked};
  // The desktop's main thread: calls, plugin calls and the test endpoints run
  // here one at a time, as they do in the window.
  boost::asio::thread_pool main_thread{1};

  // On the main thread.
  void call(const std::string& name, Json args, LineAnswer respond);
  // On the main thread: a plugin call from the interface in window `main`.
  void call_plugin(const std::string& name, const Json& args, LineAnswer respond);

  // Runs `task` on the main thread.
  void on_main_thread(std::function<void()> task);
  // Posts one call to the main thread and waits for its answer.
  std::string call_and_wait(const std::string& name, Json args);
  // Lets the main thread and the runtime finish what they were given.
  void finish();
};

// Adds the commands only tests use (forcing a fault while a lock is held).
void add_test_hooks(CommandTable& table);

// Commands read from standard input a line at a time, each answered on a
// line of standard output; 0 at the end of the input, or
// kAnswerNotWrittenStatus when an answer could not be written.
inline constexpr int kAnswerNotWrittenStatus = 1;
int run_batch(Host& host);
int run_http(Host& host, unsigned short port);

}  // namespace nuvel::devhost
