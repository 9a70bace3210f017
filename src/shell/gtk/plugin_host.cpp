#include "plugin_host.h"

#include <gio/gdesktopappinfo.h>
#include <libnotify/notify.h>

#include <filesystem>
#include <memory>

#include "core/process.h"

namespace nuvel::shell::gtk {
namespace {

struct PendingChoice {
  PathAnswer done;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingChoice> pending(static_cast<PendingChoice*>(data));
  std::optional<std::string> picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      picked = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);
  pending->done(std::move(picked));
}

void run_chooser(GtkFileChooserNative* chooser, PathAnswer done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), new PendingChoice{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void add_filters(GtkFileChooser* files, const std::vector<FileFilter>& filters) {
  for (const FileFilter& wanted : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, wanted.name.c_str());
    for (const std::string& ext : wanted.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(files, filter);
  }
}

Error error_of(GError* error) {
  Error e(error ? error->message : "unknown error");
  if (error) g_error_free(error);
  return e;
}

// The handler that g_app_info_launch_default_for_uri would start: the
// default one for the address's scheme, else for the type of the file it names.
GAppInfo* default_handler(const std::string& uri) {
  GAppInfo* handler = nullptr;
  if (gchar* scheme = g_uri_parse_scheme(uri.c_str())) {
    if (*scheme) handler = g_app_info_get_default_for_uri_scheme(scheme);
    g_free(scheme);
  }
  if (!handler) {
    GFile* file = g_file_new_for_uri(uri.c_str());
    handler = g_file_query_default_handler(file, nullptr, nullptr);
    g_object_unref(file);
  }
  return handler;
}

void before_handler_exec(gpointer) { restore_child_signals(); }

}  // namespace

void GtkPluginHost::pick_folder(const FolderRequest& request, PathAnswer done) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(request.title ? request.title->c_str() : nullptr, main_window_(),
                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  if (request.default_path)
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), request.default_path->c_str());
  run_chooser(chooser, std::move(done));
}

void GtkPluginHost::pick_save_path(const SaveRequest& request, PathAnswer done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      request.title ? request.title->c_str() : nullptr, main_window_(), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  if (request.default_path) {
    std::filesystem::path start(*request.default_path);
    if (start.has_parent_path() && start.is_absolute())
      gtk_file_chooser_set_current_folder(files, start.parent_path().c_str());
    gtk_file_chooser_set_current_name(files, start.filename().c_str());
  }
  add_filters(files, request.filters);
  run_chooser(chooser, std::move(done));
}

void GtkPluginHost::pick_file(const OpenRequest& request, PathAnswer done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      request.title ? request.title->c_str() : nullptr, main_window_(), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  // Files on this computer only: a remote location has no path to read.
  gtk_file_chooser_set_local_only(files, TRUE);
  if (request.default_path) gtk_file_chooser_set_current_folder(files, request.default_path->c_str());
  add_filters(files, request.filters);
  run_chooser(chooser, std::move(done));
}

Result<void> GtkPluginHost::show_notification(const std::string& title, const std::string& body) {
  // Connects to the notification service on first use only.
  if (!notify_ready_) notify_ready_ = notify_init("Nuvel");
  if (!notify_ready_) return Error("notifications are not available");
  NotifyNotification* note = notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr);
  GError* error = nullptr;
  gboolean shown = notify_notification_show(note, &error);
  g_object_unref(note);
  if (!shown) return error_of(error);
  return success();
}

// The mail program or browser is started as GLib starts it, but with the
// signals this process ignores back at their default: an ignored signal stays
// ignored across exec, and another program must not find its writes past a
// file-size limit failing where it counts on being stopped. Without a handler
// of this desktop's own, GLib's plain call answers its error or asks the
// desktop portal, whose handler is no child of this process; so is one that
// D-Bus activates.
Result<void> GtkPluginHost::open_uri(const std::string& uri) {
  GError* error = nullptr;
  GAppInfo* handler = default_handler(uri);
  if (!handler || !G_IS_DESKTOP_APP_INFO(handler)) {
    if (handler) g_object_unref(handler);
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return error_of(error);
    return success();
  }
  GList uris = {const_cast<gchar*>(uri.c_str()), nullptr, nullptr};
  const gboolean launched =
      g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(handler), &uris, nullptr, G_SPAWN_SEARCH_PATH,
                                                before_handler_exec, nullptr, nullptr, nullptr, &error);
  g_object_unref(handler);
  if (!launched) return error_of(error);
  return success();
}

Result<void> GtkPluginHost::request_attention(bool wanted) {
  GtkWindow* window = main_window_();
  if (!window) return Error("window not found: main");
  gtk_window_set_urgency_hint(window, wanted);
  return success();
}

}  // namespace nuvel::shell::gtk
