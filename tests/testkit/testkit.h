#pragma once
// Test fixture: a fresh data folder, the real set-up and the real command
// table, with calls answered as the dev host answers them.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "core/dispatcher.h"
#include "core/estado_app.h"
#include "core/json.h"
#include "testkit/basics.h"

namespace nuvel::testkit {

class Backend {
 public:
  Backend();  // a new data folder of its own
  explicit Backend(const std::filesystem::path& data_dir);
  ~Backend();

  // Calls a command and waits for its answer. The arguments are handed to the
  // call as a host hands them, which may move their values out.
  Answer call(const std::string& name, Json args = Json::object());
  // The files the user picked, as the calls' shell hands them on (none by default).
  void use_picked_files(PickedFiles* files) { files_ = files; }
  // The answer's value; fails the test when the call was refused.
  Json ok(const std::string& name, const Json& args = Json::object());
  // The error text; fails the test when the call succeeded.
  std::string err(const std::string& name, const Json& args = Json::object());

  // Leaves the database mutex poisoned, as a command that failed abnormally
  // while holding it would; answers that command's error text.
  std::string poison_database();

  Database& db();  // the connection, for checking what a command stored
  EstadoApp& state() { return *state_; }
  CommandTable& table() { return table_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }

 private:
  void start();

  std::unique_ptr<TempDir> owned_;
  std::filesystem::path data_dir_;
  CommandTable table_;
  AsyncRuntime runtime_;
  std::unique_ptr<EstadoApp> state_;
  AppHandle app_;
  PickedFiles* files_ = nullptr;
};

// A stored setting's value (null when there is none).
Json stored_setting(Backend& app, const std::string& key);
// Runs SQL statements on the folder's database; fails the test on an error.
void run_sql(Backend& app, const std::string& text);

// The texts of the folder's tasks, as list_tasks answers them.
std::set<std::string> task_texts(Backend& app);

}  // namespace nuvel::testkit
