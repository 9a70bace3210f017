#pragma once
// The dev host: the real native side behind a line protocol and a loopback
// HTTP server, for tests that drive it end to end. A test tool, not a product.
#include <memory>
#include <mutex>
#include <string>

#include "core/dispatcher.h"
#include "core/estado_app.h"
#include "plugin_double.h"

namespace nuvel::devhost {

// Stands in for window `main`: remembers the last title-bar colour.
class RecordingWindow : public Window {
 public:
  Result<void> set_caption_color(std::uint32_t colorref) override {
    last_colorref = colorref;
    return success();
  }
  std::uint32_t last_colorref = 0;
};

struct Host {
  CommandTable table;
  AsyncRuntime runtime;
  std::unique_ptr<EstadoApp> state;
  AppHandle app;
  RecordingWindow window;
  PluginDouble plugins;
  // Synchronous commands run one at a time, as on the desktop's main thread.
  std::mutex main_thread;

  // Runs one call to its end: {"ok":ANSWER} or {"err":TEXT}.
  std::string call(const std::string& name, Json args);
};

// Adds the commands only tests use (forcing a fault while a lock is held).
void add_test_hooks(CommandTable& table);

int run_batch(Host& host);
int run_http(Host& host, unsigned short port);

}  // namespace nuvel::devhost
