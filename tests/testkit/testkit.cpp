#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "app/command_table.h"
#include "app/setup_steps.h"
#include "core/setup.h"
#include "credentials/memory_store.h"

namespace nuvel::testkit {

namespace {

class NullWindow : public Window {
 public:
  void set_caption_color(std::string_view) override {}
};

// Start-up reads the stored backup password, and commands store passwords:
// none of that may reach the keyring of whoever runs the tests. Tests that
// watch the store install one of their own after this.
void use_test_credential_store() {
  // Once per process, so a Backend made later does not replace a store that a test has installed
  // since.
  static std::once_flag once;
  std::call_once(once,
                 [] { credentials::use_credential_store(std::make_shared<credentials::MemoryCredentialStore>()); });
}

}  // namespace

Backend::Backend() : owned_(std::make_unique<TempDir>()), data_dir_(owned_->path() / "data") { start(); }

Backend::Backend(const std::filesystem::path& data_dir) : data_dir_(data_dir) { start(); }

void Backend::start() {
  use_test_credential_store();
  table_ = build_command_table();
  auto state = setup_core(data_dir_, app_setup_steps());
  if (!state) throw std::runtime_error(state.error().text());
  state_ = std::move(state.value());
  app_.data_dir = data_dir_;
}

// state_ is declared after runtime_ and so is destroyed before it; joining here ends the runtime's
// work while the state still exists.
Backend::~Backend() { runtime_.join(); }

Answer Backend::call(const std::string& name, Json args) {
  static NullWindow window;
  CallSource source{state_.get(), &app_, &window, files_};
  std::promise<Answer> answered;
  auto future = answered.get_future();
  bool known = dispatch_command(table_, runtime_, name, std::move(args), source,
                                [&answered](Answer a) { answered.set_value(std::move(a)); });
  // An unknown name returns before the wait, because no callback would fill the promise and get()
  // would block for good. For a known one, get() also keeps this frame alive while the callback
  // holds `answered` by reference.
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
  // The exception leaves the handler while the guard `db` is still held, so unwinding through it
  // is what poisons the mutex.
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

Json stored_setting(Backend& app, const std::string& key) {
  return query_value(app.db(), "SELECT value FROM settings WHERE key = '" + key + "'");
}

void run_sql(Backend& app, const std::string& text) {
  auto r = app.db().execute_batch(text);
  // The assertion returns from this helper only; the calling test goes on after a failure.
  ASSERT_TRUE(r.ok()) << text << ": " << r.error().text();
}

std::set<std::string> task_texts(Backend& app) {
  std::set<std::string> texts;
  for (const Json& task : app.ok("list_tasks")) texts.insert(task["text"].get<std::string>());
  return texts;
}

}  // namespace nuvel::testkit
