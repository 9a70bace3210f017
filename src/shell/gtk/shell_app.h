#pragma once
// What the GTK shell keeps for the life of the process. Everything here is
// touched on the main thread only; asynchronous commands reach it through
// answers marshalled back by the bridge.
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "context/permissions.h"
#include "core/dispatcher.h"
#include "core/estado_app.h"
#include "plugin_host.h"
#include "shell/bridge.h"
#include "shell/gtk/app.h"
#include "shell/plugins.h"

namespace nuvel::shell::gtk {

// Window `main` as commands see it: the system title bar keeps the system's
// colours, so painting it does nothing.
class MainWindow : public Window {
 public:
  void set_caption_color(std::string_view) override {}
};

struct ShellApp {
  explicit ShellApp(const TestHooks* test_hooks);

  GtkApplication* application = nullptr;
  GtkWindow* main_window = nullptr;  // null once closed
  WebKitWebView* view = nullptr;
  bool started = false;
  int exit_status = 0;
  const TestHooks* hooks = nullptr;
  bool page_loaded_once = false;

  // Start-up work that can wait for the page's first frame (the daily
  // backup); run once, at the latest before the state goes.
  std::function<void(EstadoApp&)> after_first_paint;
  guint after_first_paint_timer = 0;
  bool watching_first_frame = false;

  CommandTable table;
  AsyncRuntime runtime;
  std::unique_ptr<EstadoApp> state;  // absent until set-up registered it
  AppHandle handle;
  MainWindow window;

  context::FsScope fs_scope;
  GtkPluginHost plugin_host;
  DiskFiles files;
  ScopedFiles picked{fs_scope, files};
  Plugins plugins;
  Bridge bridge;

  AppIndicator* tray = nullptr;
  GtkWidget* tray_menu = nullptr;
  guint tray_watch = 0;  // follows the tray host on the session bus

  CallSource source() { return CallSource{state.get(), &handle, &window, &picked}; }
};

// Creates window `main` with its web view on the embedded interface.
void create_main_window(ShellApp& app);

// Runs the start-up work that waited for the page's first frame, if still pending.
void run_after_first_paint(ShellApp& app);

// Builds the tray icon and its menu, and follows whether a tray host shows
// it; an error stops start-up.
Result<void> create_tray(ShellApp& app);

void show_main_window(ShellApp& app);
void on_tray_menu_event(ShellApp& app, const char* id);

}  // namespace nuvel::shell::gtk
