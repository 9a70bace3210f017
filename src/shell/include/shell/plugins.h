#pragma once
// The shell's own plugins as the page reaches them ("plugin:dialog|save",
// "plugin:fs|write_text_file", ...): argument reading, scopes and answers
// here; the platform's dialogs, notifications, opener and window attention
// behind PluginHost, one implementation per platform folder, and the files
// behind FileStore. The dev host runs this same code on a recording platform.
// A file the user picks in a dialog may then be written and read, by the
// file-system plugin and by the commands that take a picked file.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/permissions.h"
#include "core/dispatcher.h"
#include "core/json.h"
#include "core/result.h"

namespace nuvel::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot: "json"
};

struct FolderRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
};

struct SaveRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;  // a file name, or a path whose folder opens first
  std::vector<FileFilter> filters;
};

struct OpenRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;  // a folder to open first
  std::vector<FileFilter> filters;
};

// A picked path, or nothing when the user cancelled.
using PathAnswer = std::function<void(Result<std::optional<std::string>>)>;

class PluginHost {
 public:
  virtual ~PluginHost() = default;
  // Dialogs answer later, on the main thread, exactly once.
  virtual void pick_folder(const FolderRequest& request, PathAnswer done) = 0;
  virtual void pick_save_path(const SaveRequest& request, PathAnswer done) = 0;
  // One existing file to open.
  virtual void pick_file(const OpenRequest& request, PathAnswer done) = 0;
  virtual Result<void> show_notification(const std::string& title, const std::string& body) = 0;
  // Hands an address that passed the opener's scope to the system.
  virtual Result<void> open_uri(const std::string& uri) = 0;
  // Asks for the user's attention to window `main`; false withdraws the request.
  virtual Result<void> request_attention(bool wanted) = 0;
};

// Where the reads and writes of picked files land once the scope has
// admitted their path: the disk on the desktop, memory in the dev host.
// Reads answer as PickedFiles' do.
class FileStore {
 public:
  virtual ~FileStore() = default;
  virtual Result<void> write_text(const std::string& path, std::string_view contents) = 0;
  virtual Result<std::string> read_text(const std::string& path) = 0;
  virtual Result<bool> holds_text(const std::string& path) = 0;
};

// What the user reads when a picked file fails: one of the native side's
// sentences (kPickedFileNotReadText, kPickedFileNotWrittenText), ": " and the
// system's detail, given or as the system words `error_number`.
std::string picked_file_failure_text(const char* sentence, std::string_view detail);
std::string picked_file_failure_text(const char* sentence, int error_number);

class DiskFiles : public FileStore {
 public:
  Result<void> write_text(const std::string& path, std::string_view contents) override;
  Result<std::string> read_text(const std::string& path) override;
  Result<bool> holds_text(const std::string& path) override;
};

// The files the user picked, as the file-system plugin and the commands that
// take a picked file reach them: the scope decides, the store does the work.
class ScopedFiles : public PickedFiles {
 public:
  ScopedFiles(context::FsScope& scope, FileStore& store) : scope_(scope), store_(store) {}
  // The user picked this file in a dialog: it may be written and read from now on.
  void admit(const std::string& path) { scope_.admit(path); }
  Result<void> write_text(const std::string& path, std::string_view contents) override;
  Result<std::string> read_text(const std::string& path) override;
  Result<bool> holds_text(const std::string& path) override;

 private:
  context::FsScope& scope_;
  FileStore& store_;
};

class Plugins {
 public:
  Plugins(PluginHost& host, ScopedFiles& files) : host_(host), files_(files) {}

  // Runs a plugin call that the permission set has admitted. `respond` is
  // called exactly once, on the calling thread or later from the main loop.
  void call(std::string_view name, const Json& args, Responder respond);

 private:
  void dialog_open(const std::string& name, const Json& args, Responder respond);
  void dialog_save(const std::string& name, const Json& args, Responder respond);
  Answer write_text_file(const std::string& name, const Json& args);
  Answer read_text_file(const std::string& name, const Json& args);
  Answer notify(const std::string& name, const Json& args);
  Answer open_url(const std::string& name, const Json& args);
  Answer request_user_attention(const std::string& name, const Json& args);

  PluginHost& host_;
  ScopedFiles& files_;
};

// Our answer to an allowed plugin command that this shell does not carry.
std::string not_available_text(std::string_view name);

}  // namespace nuvel::shell
