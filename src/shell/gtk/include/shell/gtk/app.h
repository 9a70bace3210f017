#pragma once
// The GTK desktop shell.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace nuvel::shell::gtk {

// For test programs only: observation points into a running shell. The
// product's entry passes none.
struct TestHooks {
  // The interface's first load in window `main` has finished.
  std::function<void(WebKitWebView*, GtkWindow*)> page_loaded;
  // The tray menu exists (the tray icon itself cannot be clicked without a tray host).
  std::function<void(GtkMenu*)> tray_created;
  // Run in the page's own world before any of its scripts, when not empty:
  // a test that watches the page from its very first frame.
  std::string document_start_script;
  // Files that count as picked in a dialog from the start, so that a test
  // script can export to and import from them without a person at the dialog.
  std::vector<std::string> picked_files;
};

int run_gtk_app(int argc, char** argv, const TestHooks* hooks);

}  // namespace nuvel::shell::gtk
