#pragma once
// The plugins' platform operations on GTK: native file choosers, libnotify,
// the system's default handler for an address, the window's urgency hint.
#include <gtk/gtk.h>

#include <functional>

#include "shell/plugins.h"

namespace nuvel::shell::gtk {

class GtkPluginHost : public PluginHost {
 public:
  // Answers window `main`, or null once it is gone.
  explicit GtkPluginHost(std::function<GtkWindow*()> main_window) : main_window_(std::move(main_window)) {}

  void pick_folder(const FolderRequest& request, PathAnswer done) override;
  void pick_save_path(const SaveRequest& request, PathAnswer done) override;
  void pick_file(const OpenRequest& request, PathAnswer done) override;
  Result<void> show_notification(const std::string& title, const std::string& body) override;
  Result<void> open_uri(const std::string& uri) override;
  Result<void> request_attention(bool wanted) override;

 private:
  std::function<GtkWindow*()> main_window_;
  bool notify_ready_ = false;
};

}  // namespace nuvel::shell::gtk
