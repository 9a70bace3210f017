// Test program: the real GTK shell with one observation hook. When the
// interface has loaded it runs the JavaScript function body in SCRIPT (which
// may await and must return a string) in the page, writes the result to OUT
// and keeps running until the test ends it. It writes the tray menu's item
// texts to OUT.menu, and chooses "Abrir Nuvel" on SIGUSR2 and "Salir" on
// SIGINT, standing in for a tray host. SIGUSR1 is left alone: JavaScriptCore
// suspends threads with it for its garbage collector, and a handler of ours
// in its place hangs the first collection that scans another thread's stack.
// START, when given, runs in the page before any of its own scripts. Each
// FILE after --picked counts as picked in a dialog, so the script may export
// to it and import from it with nobody at the dialog.
//   nuvel-shell-probe SCRIPT OUT [START] [--picked FILE]...
#include <glib-unix.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/process.h"
#include "shell/gtk/app.h"

namespace {

std::string g_script;
std::string g_out;

void write_out(const std::string& text) {
  std::string partial = g_out + ".part";
  std::ofstream(partial) << text;
  std::rename(partial.c_str(), g_out.c_str());  // the test sees the whole file or none
}

void on_script_done(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    write_out(std::string("{\"probe_error\":\"") + (error ? error->message : "unknown") + "\"}");
    g_clear_error(&error);
    return;
  }
  gchar* text = jsc_value_to_string(value);
  write_out(text);
  g_free(text);
  g_object_unref(value);
}

GtkMenu* g_menu = nullptr;

gboolean choose(gpointer label) {
  GList* items = gtk_container_get_children(GTK_CONTAINER(g_menu));
  for (GList* i = items; i; i = i->next)
    if (std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(i->data))) == static_cast<const char*>(label))
      gtk_menu_item_activate(GTK_MENU_ITEM(i->data));
  g_list_free(items);
  return G_SOURCE_CONTINUE;
}

void on_tray_created(GtkMenu* menu) {
  g_menu = menu;
  std::ofstream labels(g_out + ".menu");
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* i = items; i; i = i->next) labels << gtk_menu_item_get_label(GTK_MENU_ITEM(i->data)) << "\n";
  g_list_free(items);
  g_unix_signal_add(SIGINT, choose, const_cast<char*>("Salir"));
  g_unix_signal_add(SIGUSR2, choose, const_cast<char*>("Abrir Nuvel"));
}

}  // namespace

int main(int argc, char** argv) {
  // The window as the program starts it.
  nuvel::prepare_process();
  std::vector<std::string> given;
  nuvel::shell::gtk::TestHooks hooks;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--picked" && i + 1 < argc)
      hooks.picked_files.push_back(argv[++i]);
    else
      given.push_back(argv[i]);
  }
  if (given.size() != 2 && given.size() != 3) {
    std::cerr << "usage: nuvel-shell-probe SCRIPT OUT [START] [--picked FILE]...\n";
    return 2;
  }
  const auto read = [](const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  g_script = read(given[0].c_str());
  g_out = given[1];

  if (given.size() == 3) hooks.document_start_script = read(given[2].c_str());
  hooks.page_loaded = [](WebKitWebView* view, GtkWindow*) {
    webkit_web_view_call_async_javascript_function(view, g_script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_script_done, nullptr);
  };
  hooks.tray_created = on_tray_created;
  return nuvel::shell::gtk::run_gtk_app(1, argv, &hooks);
}
