/* Benchmark baseline: the least a desktop program showing a web page does, a
 * GTK window of Nuvel's size holding a WebKitGTK view of a tiny inline page.
 * Closing the window ends it.
 *   nuvel-bare-webview TITLE
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>bare</title></head>"
    "<body><h1>Hello</h1><p>A bare web view.</p></body></html>";

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s TITLE\n", argv[0]);
    return 2;
  }
  gtk_init(NULL, NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[1]);
  gtk_window_set_default_size(GTK_WINDOW(window), 600, 760);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
