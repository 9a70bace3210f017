#pragma once
// The platform under the shell's own plugins in the dev host, so that a page
// meets there the argument checks, scopes, refusals and error texts it meets
// on the desktop. It records the calls and answers, for each platform step,
// what a test set up beforehand, or else what the desktop answers when the
// user cancels every dialog and the system grants every request. Files
// written through it stay in memory; nothing touches the disk, a dialog, a
// notification daemon or a browser. Used on the dev host's main thread only.
#include <map>
#include <string>
#include <string_view>

#include "core/json.h"
#include "shell/plugins.h"

namespace nuvel::devhost {

class RecordingHost : public shell::PluginHost, public shell::FileStore {
 public:
  // `answers` maps the name of a call whose outcome the platform decides
  // ("plugin:dialog|save") to {"ok": VALUE} or {"err": TEXT}; VALUE is what
  // that step yields: a path or null for a dialog, a text for a file read,
  // null for the rest. The answers for "plugin:fs|read_text_file" and
  // "plugin:fs|write_text_file" decide every read and write of a picked
  // file, a command's too. Replaces the earlier answers and forgets the
  // recorded calls. False when `answers` has another shape or names another call.
  bool set_answers(const Json& answers);

  // Every call the permission set let through since the last set_answers,
  // oldest first: [{"name", "args"}].
  void record(const std::string& name, const Json& args);
  Json calls() const;

  void pick_folder(const shell::FolderRequest& request, shell::PathAnswer done) override;
  void pick_save_path(const shell::SaveRequest& request, shell::PathAnswer done) override;
  void pick_file(const shell::OpenRequest& request, shell::PathAnswer done) override;
  Result<void> show_notification(const std::string& title, const std::string& body) override;
  Result<void> open_uri(const std::string& uri) override;
  Result<void> request_attention(bool wanted) override;
  Result<void> write_text(const std::string& path, std::string_view contents) override;
  Result<std::string> read_text(const std::string& path) override;
  Result<bool> holds_text(const std::string& path) override;

 private:
  // The answer set for a call, or null; copied, as another thread may replace the set.
  Json answer_for(std::string_view name) const;
  Result<void> plain_step(std::string_view name) const;
  void pick(std::string_view name, shell::PathAnswer done) const;

  mutable std::mutex mutex_;
  Json answers_ = Json::object();
  Json calls_ = Json::array();
  std::map<std::string, std::string> files_;
};

// The text for a set of answers that set_answers refuses.
std::string answers_shape_text();

}  // namespace nuvel::devhost
