#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "app/command_table.h"
#include "app/setup_steps.h"
#include "core/setup.h"
#include "credentials/memory_store.h"

namespace nuvel::testkit {

namespace {

class NullWindow : public Window {
 public:
  Result<void> set_caption_color(std::uint32_t) override { return success(); }
};

}  // namespace

namespace {

// Test data folders live in memory when the machine has /dev/shm: every
// start-up runs the schema's statements in autocommit, and on a disk each
// one waits for its own sync.
std::filesystem::path test_temp_root() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// Start-up reads the stored backup password, and commands store passwords:
// none of that may reach the keyring of whoever runs the tests. Tests that
// watch the store install one of their own after this.
void use_test_credential_store() {
  static std::once_flag once;
  std::call_once(once,
                 [] { credentials::use_credential_store(std::make_shared<credentials::MemoryCredentialStore>()); });
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (test_temp_root() / "nuvel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Backend::Backend() : owned_(std::make_unique<TempDir>()), data_dir_(owned_->path() / "data") {
  use_test_credential_store();
  table_ = build_command_table();
  auto state = setup_core(data_dir_, app_setup_steps());
  if (!state) throw std::runtime_error(state.error().text());
  state_ = std::move(state.value());
  app_.data_dir = data_dir_;
}

Backend::Backend(const std::filesystem::path& data_dir) : data_dir_(data_dir) {
  use_test_credential_store();
  table_ = build_command_table();
  auto state = setup_core(data_dir_, app_setup_steps());
  if (!state) throw std::runtime_error(state.error().text());
  state_ = std::move(state.value());
  app_.data_dir = data_dir_;
}

Backend::~Backend() { runtime_.join(); }

Answer Backend::call(const std::string& name, Json args) {
  static NullWindow window;
  CallSource source{state_.get(), &app_, &window, files_};
  std::promise<Answer> answered;
  auto future = answered.get_future();
  bool known = dispatch_command(table_, runtime_, name, std::move(args), source,
                                [&answered](Answer a) { answered.set_value(std::move(a)); });
  if (!known) return error_answer(command_not_found_text(name));
  return future.get();
}

Json Backend::ok(const std::string& name, const Json& args) {
  Answer a = call(name, args);
  EXPECT_TRUE(a.ok) << name << " " << args.dump() << " failed: " << a.json;
  return a.ok ? Json::parse(a.json) : Json();
}

std::string Backend::err(const std::string& name, const Json& args) {
  Answer a = call(name, args);
  EXPECT_FALSE(a.ok) << name << " " << args.dump() << " succeeded: " << a.json;
  if (a.ok) return "";
  return Json::parse(a.json).get<std::string>();
}

std::string Backend::poison_database() {
  table_.add(
      "fail_with_lock", Mode::Sync,
      [](EstadoApp& s) -> Result<void> {
        auto db = s.database.lock();
        if (!db) return db.error();
        throw std::runtime_error("fault");
      },
      in::state);
  return err("fail_with_lock");
}

Database& Backend::db() {
  auto guard = state_->database.lock();
  if (!guard) throw std::runtime_error("database lock poisoned");
  return **guard;  // the guard is released; tests run on one thread
}

Json query_value(Database& db, const std::string& sql) {
  auto stmt = db.prepare(sql);
  if (!stmt) throw std::runtime_error(stmt.error().text() + " in " + sql);
  auto row = stmt->step();
  if (!row) throw std::runtime_error(row.error().text());
  if (!*row) return Json();
  switch (stmt->column_type(0)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(stmt->raw(), 0);
    case SQLITE_FLOAT: return sqlite3_column_double(stmt->raw(), 0);
    case SQLITE_TEXT: return *stmt->text(0);
    default: return Json();
  }
}

Json stored_setting(Backend& app, const std::string& key) {
  return query_value(app.db(), "SELECT value FROM settings WHERE key = '" + key + "'");
}

void run_sql(Backend& app, const std::string& text) {
  auto r = app.db().execute_batch(text);
  ASSERT_TRUE(r.ok()) << text << ": " << r.error().text();
}

std::set<std::string> task_texts(Backend& app) {
  std::set<std::string> texts;
  for (const Json& task : app.ok("list_tasks")) texts.insert(task["text"].get<std::string>());
  return texts;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace nuvel::testkit
