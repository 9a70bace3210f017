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

  app.tray = app_indicator_new_with_path(kAppIdentifier, kTrayIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                         folder->c_str());
  if (!app.tray) return Error("no se pudo crear el ícono de la bandeja");
  app_indicator_set_menu(app.tray, GTK_MENU(app.tray_menu));
  app_indicator_set_status(app.tray, APP_INDICATOR_STATUS_ACTIVE);
  if (app.hooks && app.hooks->tray_created) app.hooks->tray_created(GTK_MENU(app.tray_menu));
  return success();
}

}  // namespace nuvel::shell::gtk
