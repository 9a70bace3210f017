// The GTK application: start-up in the program's order, the tray, closing
// window `main` and the single running instance.
#include "shell/gtk/app.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <iostream>
#include <utility>

#include "app/command_table.h"
#include "app/setup_steps.h"
#include "core/settings.h"
#include "core/setup.h"
#include "icons.h"
#include "shell/desktop_session.h"
#include "shell/shell.h"
#include "shell_app.h"

namespace nuvel::shell::gtk {
namespace {

void run_on_main_thread(std::function<void()> task) {
  // Runs at once on the thread that owns the main loop, else queues the task for it.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void stop_startup(ShellApp& app, const std::string& report) {
  std::cerr << report << std::endl;
  app.exit_status = kStartupFailureStatus;
  g_application_quit(G_APPLICATION(app.application));
}

void load_default_icons() {
  GList* icons = nullptr;
  for (const EmbeddedIcon& icon : embedded_icons()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) break;
    if (gdk_pixbuf_loader_write(loader, icon.bytes, icon.size, nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(pixbuf));
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

// A close request hides window `main` to the tray when the user asked for
// that ("1" exactly), or minimises it while the desktop shows no tray icons,
// where a hidden window would have no way back; in every other case, also a
// state that is not ready or a poisoned database lock, the window closes and
// with it the program.
gboolean on_main_window_close(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  if (!app.state) return FALSE;
  std::optional<std::string> value;
  {
    auto db = app.state->database.lock();
    if (!db) return FALSE;
    value = read_setting(**db, "escritorio_bandeja_activo");
  }
  if (value != "1") return FALSE;
  if (app.handle.tray_shown)
    gtk_widget_hide(widget);
  else
    gtk_window_iconify(GTK_WINDOW(widget));
  return TRUE;
}

gboolean on_focus_in(GtkWidget* widget, GdkEvent*, gpointer) {
  gtk_window_set_urgency_hint(GTK_WINDOW(widget), FALSE);
  return FALSE;
}

// Whatever happens to the page, the waiting work is not put off for longer.
constexpr guint kAfterFirstPaintLatestSeconds = 15;

Result<void> setup_app(ShellApp& app) {
  SetupSteps steps = app_setup_steps();
  // The day's first backup reads the credential store and writes the whole
  // database out; the page's first frame need not wait for it.
  if (auto backup = std::exchange(steps.daily_backup, nullptr)) {
    app.after_first_paint = [backup](EstadoApp& state) {
      auto db = state.database.lock();
      if (db) backup(**db, state.backups_dir);
    };
  }
  auto state = setup_core(app.handle.data_dir, steps);
  if (!state) {
    app.after_first_paint = nullptr;
    return state.error();
  }
  app.state = std::move(state.value());
  app.after_first_paint_timer = g_timeout_add_seconds(
      kAfterFirstPaintLatestSeconds,
      [](gpointer data) -> gboolean {
        auto& app = *static_cast<ShellApp*>(data);
        app.after_first_paint_timer = 0;
        run_after_first_paint(app);
        return G_SOURCE_REMOVE;
      },
      &app);
  NUVEL_TRY(create_tray(app));
  if (app.main_window) g_signal_connect(app.main_window, "delete-event", G_CALLBACK(on_main_window_close), &app);
  return success();
}

void on_activate(GtkApplication*, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  // Every later activation is a second launch handing over.
  if (app.started) return show_main_window(app);
  app.started = true;

  auto data_dir = default_data_dir();
  if (!data_dir) return stop_startup(app, std::string("sin carpeta de datos: ") + kNoDataFolderReason);
  app.handle.data_dir = *data_dir;
  app.handle.gnome_session = gnome_session();
  load_default_icons();
  create_main_window(app);
  g_signal_connect(app.main_window, "focus-in-event", G_CALLBACK(on_focus_in), nullptr);

  // Shown before set-up opens the database, so a first start with its
  // schema and first backup does not keep the user waiting for a window. The
  // page is already loading; its calls wait for the main loop, which is busy
  // here until set-up has finished. A failed set-up closes the window again.
  gtk_widget_show_all(GTK_WIDGET(app.main_window));
  gtk_window_present(app.main_window);
  if (auto ready = setup_app(app); !ready) return stop_startup(app, ready.error().text());
}

}  // namespace

ShellApp::ShellApp(const TestHooks* test_hooks)
    : hooks(test_hooks),
      table(build_command_table()),
      plugin_host([this] { return main_window; }),
      plugins(plugin_host, picked),
      bridge(table, runtime, plugins, run_on_main_thread) {
  if (hooks)
    for (const std::string& path : hooks->picked_files) picked.admit(path);
}

void run_after_first_paint(ShellApp& app) {
  if (app.after_first_paint_timer) g_source_remove(std::exchange(app.after_first_paint_timer, 0));
  auto work = std::exchange(app.after_first_paint, nullptr);
  if (work && app.state) work(*app.state);
}

void show_main_window(ShellApp& app) {
  if (!app.main_window) return;
  gtk_window_deiconify(app.main_window);
  gtk_widget_show(GTK_WIDGET(app.main_window));
  gtk_window_present(app.main_window);
}

void on_tray_menu_event(ShellApp& app, const char* id) {
  if (std::string_view(id) == "salir") {
    app.exit_status = 0;
    g_application_quit(G_APPLICATION(app.application));
    return;
  }
  show_main_window(app);
}

int run_gtk_app(int argc, char** argv, const TestHooks* hooks) {
  ShellApp app(hooks);
  app.application = gtk_application_new(kAppIdentifier, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app.application, "activate", G_CALLBACK(on_activate), &app);
  // The program takes no command-line options, and a second launch's
  // arguments have no effect: only the program name is passed on.
  char* program[] = {argc > 0 ? argv[0] : const_cast<char*>("nuvel"), nullptr};
  int status = g_application_run(G_APPLICATION(app.application), 1, program);
  if (app.tray_watch) g_bus_unwatch_name(std::exchange(app.tray_watch, 0));
  // A program closed within its first seconds still makes the day's backup.
  run_after_first_paint(app);
  // Asynchronous commands still running use the state; they end before it goes.
  app.runtime.join();
  if (status == 0) status = app.exit_status;
  g_object_unref(app.application);
  return status;
}

}  // namespace nuvel::shell::gtk

namespace nuvel::shell {

int run_app(int argc, char** argv) { return gtk::run_gtk_app(argc, argv, nullptr); }

}  // namespace nuvel::shell
