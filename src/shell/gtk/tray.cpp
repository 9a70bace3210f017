// The tray icon with its two-item menu. The icon is the default window icon;
// the indicator takes icons by name, so it is written once to the user's
// runtime folder and named from there.
#include <glib/gstdio.h>

#include <filesystem>
#include <string>

#include "core/setup.h"
#include "shell_app.h"

namespace nuvel::shell::gtk {
namespace {

constexpr const char* kTrayIconName = "nuvel-tray";
// The tray hosts of Linux desktops show icons through the StatusNotifier
// watcher; without it on the session bus (GNOME without its extension, a bare
// window manager) the indicator's icon shows nowhere.
constexpr const char* kTrayWatcherName = "org.kde.StatusNotifierWatcher";

void on_menu_item(GtkMenuItem* item, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  on_tray_menu_event(app, static_cast<const char*>(g_object_get_data(G_OBJECT(item), "nuvel-id")));
}

void add_item(ShellApp& app, const char* id, const char* text) {
  GtkWidget* item = gtk_menu_item_new_with_label(text);
  g_object_set_data(G_OBJECT(item), "nuvel-id", const_cast<char*>(id));
  g_signal_connect(item, "activate", G_CALLBACK(on_menu_item), &app);
  gtk_menu_shell_append(GTK_MENU_SHELL(app.tray_menu), item);
  gtk_widget_show(item);
}

Result<std::string> write_icon_file(GdkPixbuf* icon) {
  std::filesystem::path folder = std::filesystem::path(g_get_user_runtime_dir()) / kAppIdentifier;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
    return Error("no se pudo crear el ícono de la bandeja: " + std::string(g_strerror(errno)));
  std::string file = (folder / (std::string(kTrayIconName) + ".png")).string();
  GError* error = nullptr;
  if (!gdk_pixbuf_save(icon, file.c_str(), "png", &error, nullptr)) {
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    return Error("no se pudo crear el ícono de la bandeja: " + reason);
  }
  return folder.string();
}

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  static_cast<ShellApp*>(data)->handle.tray_shown = true;
}

// A window hidden to the tray has no way back once the tray goes: it comes
// back minimised, as closing it would have left it without a tray.
void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
  auto& app = *static_cast<ShellApp*>(data);
  app.handle.tray_shown = false;
  if (app.main_window && !gtk_widget_get_visible(GTK_WIDGET(app.main_window))) {
    gtk_window_iconify(app.main_window);
    gtk_widget_show(GTK_WIDGET(app.main_window));
  }
}

}  // namespace

Result<void> create_tray(ShellApp& app) {
  GList* icons = gtk_window_get_default_icon_list();
  if (!icons) return Error("sin ícono de la app");
  // The largest image reads best at any panel size.
  GdkPixbuf* icon = GDK_PIXBUF(g_list_last(icons)->data);
  auto folder = write_icon_file(icon);
  g_list_free(icons);
  if (!folder) return folder.error();

  app.tray_menu = gtk_menu_new();
  add_item(app, "abrir", "Abrir Nuvel");
  add_item(app, "salir", "Salir");

  // No tray until the bus says there is one; without a bus there is none.
  // Followed before the indicator follows it too, so a watcher that sees the
  // icon register finds the shell knowing the tray is there.
  app.handle.tray_shown = false;
  app.tray_watch = g_bus_watch_name(G_BUS_TYPE_SESSION, kTrayWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                    on_watcher_appeared, on_watcher_vanished, &app, nullptr);
  app.tray = app_indicator_new_with_path(kAppIdentifier, kTrayIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                         folder->c_str());
  if (!app.tray) return Error("no se pudo crear el ícono de la bandeja");
  app_indicator_set_menu(app.tray, GTK_MENU(app.tray_menu));
  app_indicator_set_status(app.tray, APP_INDICATOR_STATUS_ACTIVE);
  if (app.hooks && app.hooks->tray_created) app.hooks->tray_created(GTK_MENU(app.tray_menu));
  return success();
}

}  // namespace nuvel::shell::gtk
