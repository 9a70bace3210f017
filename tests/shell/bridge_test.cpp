/*
 * Sends JSON messages to the bridge as the page would and checks the one answer that comes back
 * for each. A message passes the caller check, then goes either to the command table or, with a
 * "plugin:" name, to the plugins, and its answer returns through a callback. Most calls answer
 * before handle() returns; an asynchronous one finishes on another thread and waits in MainLoop
 * until the test runs it. The last test covers the address rules separately: which addresses
 * belong to the interface, which path they ask for and where a navigation may go.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/command_table.h"
#include "core/setup.h"
#include "shell/bridge.h"
#include "shell/origin.h"
#include "testkit/basics.h"

namespace nuvel::shell {
namespace {

// Does nothing and succeeds at once. The pickers call back with no path before they return, so a
// test never waits for a dialog.
struct NoPlatform : PluginHost {
  void pick_folder(const FolderRequest&, PathAnswer done) override { done(std::optional<std::string>()); }
  void pick_save_path(const SaveRequest&, PathAnswer done) override { done(std::optional<std::string>()); }
  void pick_file(const OpenRequest&, PathAnswer done) override { done(std::optional<std::string>()); }
  Result<void> show_notification(const std::string&, const std::string&) override { return success(); }
  Result<void> open_uri(const std::string&) override { return success(); }
  Result<void> request_attention(bool) override { return success(); }
};

// Stands in for the main loop: tasks sent from other threads wait here until
// the test thread runs them; the test thread's own tasks run at once.
class MainLoop {
 public:
  // The function returned keeps a pointer to this object, so the loop must outlive whatever posts
  // to it.
  MainThread handle() {
    return [this](std::function<void()> task) {
      if (std::this_thread::get_id() == owner_) return task();
      std::lock_guard hold(mutex_);
      queued_.push_back(std::move(task));
      ready_.notify_all();
    };
  }
  // Runs one waiting task on the calling thread, or answers false if none arrives within the
  // limit.
  bool run_one(std::chrono::seconds limit) {
    std::unique_lock hold(mutex_);
    // The condition is looked at before waiting, so a task queued earlier is not missed, and again
    // after each wake-up, so a spurious one is ignored.
    if (!ready_.wait_for(hold, limit, [this] { return !queued_.empty(); })) return false;
    auto task = std::move(queued_.front());
    queued_.pop_front();
    // Unlocked before the task runs, so other threads can queue more in the meantime and the task
    // itself isn't run under the lock.
    hold.unlock();
    task();
    return true;
  }

 private:
  // Set when the fixture is built, which happens on the thread that then runs the test body.
  std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queued_;
};

constexpr Caller kInterface{"nuvel://app/ajustes", "main"};

// The real command table on a fresh database; the bridge needs nothing of
// the other subsystems' start-up steps.
struct Native {
  // Declared first so that it is destroyed last, after the state that was set up inside it.
  testkit::TempDir dir;
  CommandTable table = build_command_table();
  std::unique_ptr<EstadoApp> state = std::move(setup_core(dir.path()).value());
};

class BridgeTest : public ::testing::Test {
 protected:
  // Sends one message and answers what the page received, requiring exactly one answer.
  std::string send(const Json& message, const Caller& caller = kInterface) {
    std::vector<std::string> answers;
    // The handle and the window live only until this function returns, so it suits commands that
    // answer during the call. The asynchronous test keeps its own handle in scope instead.
    AppHandle handle{native.dir.path()};
    struct NoWindow : Window {
      void set_caption_color(std::string_view) override {}
    } window;
    bridge.handle(message.dump(), caller, CallSource{native.state.get(), &handle, &window},
                  [&](std::string line) { answers.push_back(std::move(line)); });
    EXPECT_EQ(answers.size(), 1u) << message.dump();
    // EXPECT_EQ does not stop the test, so a missing answer has to become an empty string here
    // before it is indexed.
    return answers.empty() ? "" : answers[0];
  }
  static Json call(const std::string& name, const Json& args = Json::object()) {
    return {{"id", 1}, {"name", name}, {"args", args}};
  }

  Native native;
  AsyncRuntime runtime;
  MainLoop loop;
  NoPlatform platform;
  context::FsScope scope;
  DiskFiles files;
  ScopedFiles picked{scope, files};
  Plugins plugins{platform, picked};
  // Built from the members above, so it has to be declared after them; it is also destroyed before
  // them.
  Bridge bridge{native.table, runtime, plugins, loop.handle()};
};

TEST_F(BridgeTest, AnswersOwnCommandsAsTheDevHostDoes) {
  EXPECT_EQ(send(call("set_setting", {{"key", "k"}, {"value", "v"}})), "{\"ok\":null}");
  EXPECT_EQ(send(call("get_setting", {{"key", "k"}})), "{\"ok\":\"v\"}");
  EXPECT_EQ(send(call("get_setting", Json::object())),
            "{\"err\":\"invalid args `key` for command `get_setting`: missing required key\"}");
  EXPECT_EQ(send(call("Get_setting", {{"key", "k"}})), "{\"err\":\"command Get_setting not found\"}");
  // A message without "args" is read as one with no arguments, so the complaint is about the key
  // and not about the message.
  EXPECT_EQ(send({{"name", "get_setting"}}),
            "{\"err\":\"invalid args `key` for command `get_setting`: missing required key\"}");
}

TEST_F(BridgeTest, RefusesEveryCallFromAnythingButTheInterfaceInWindowMain) {
  const Caller strangers[] = {
      {"https://example.org/", "main"}, {"nuvel://app.example/", "main"}, {"about:blank", "main"}, {"", "main"},
      {"nuvel://app/", "other"},
  };
  for (const Caller& stranger : strangers) {
    EXPECT_EQ(send(call("set_setting", {{"key", "k"}, {"value", "stolen"}}), stranger),
              "{\"err\":\"Command set_setting not allowed by ACL\"}")
        << stranger.page_uri;
    EXPECT_EQ(send(call("plugin:notification|is_permission_granted"), stranger),
              "{\"err\":\"Command plugin:notification|is_permission_granted not allowed by ACL\"}");
  }
  // Null shows that none of the five refused calls stored its value.
  EXPECT_EQ(send(call("get_setting", {{"key", "k"}})), "{\"ok\":null}");
}

TEST_F(BridgeTest, RoutesPluginCallsThroughThePermissionSet) {
  EXPECT_EQ(send(call("plugin:notification|is_permission_granted")), "{\"ok\":true}");
  // The plugin prefix alone opens nothing: a call has to be in the permission set, and a name with
  // nothing after the colon is refused the same way.
  EXPECT_EQ(send(call("plugin:window|close")), "{\"err\":\"Command plugin:window|close not allowed by ACL\"}");
  EXPECT_EQ(send(call("plugin:")), "{\"err\":\"Command plugin: not allowed by ACL\"}");
}

TEST_F(BridgeTest, MalformedMessagesGetOneClearAnswer) {
  // The third text is valid JSON with a name of the wrong kind, and the second is valid but not an
  // object. Both must be refused like the text that doesn't parse.
  for (const char* text : {"", "[]", "{\"name\":7}", "not json"}) {
    std::vector<std::string> answers;
    AppHandle handle{native.dir.path()};
    bridge.handle(text, kInterface, CallSource{native.state.get(), &handle, nullptr},
                  [&](std::string line) { answers.push_back(line); });
    ASSERT_EQ(answers.size(), 1u) << text;
    EXPECT_EQ(answers[0].rfind("{\"err\":\"invalid bridge call", 0), 0u) << answers[0];
  }
}

TEST_F(BridgeTest, AsynchronousAnswersArriveOnTheMainThreadOnce) {
  const auto main_thread = std::this_thread::get_id();
  std::vector<std::string> answers;
  AppHandle handle{native.dir.path()};
  bridge.handle(call("get_shared_text").dump(), kInterface, CallSource{native.state.get(), &handle, nullptr},
                [&, main_thread](std::string line) {
                  EXPECT_EQ(std::this_thread::get_id(), main_thread);
                  answers.push_back(line);
                });
  // The answer is produced on another thread and therefore queued, and it is delivered only when
  // this runs it. A command that answered during handle() would leave the queue empty and fail
  // here after ten seconds.
  ASSERT_TRUE(loop.run_one(std::chrono::seconds(10)));
  runtime.join();
  EXPECT_EQ(answers, std::vector<std::string>{"{\"ok\":null}"});
}

TEST(Origin, ServesAndNavigatesOnlyTheEmbeddedInterface) {
  EXPECT_TRUE(is_app_uri("nuvel://app/"));
  EXPECT_TRUE(is_app_uri("nuvel://app"));
  EXPECT_TRUE(is_app_uri("nuvel://app/_app/immutable/x.js?v=1"));
  EXPECT_FALSE(is_app_uri("nuvel://app.example/"));
  EXPECT_FALSE(is_app_uri("nuvel://apps/"));
  EXPECT_FALSE(is_app_uri("nuvel://other/"));
  EXPECT_FALSE(is_app_uri("https://app/"));

  // The query and the fragment are cut off and an empty path becomes "/". Percent escapes stay as
  // they are, so "%5F" is not turned into "_".
  EXPECT_EQ(app_request_path("nuvel://app/registro?tab=viaje#x"), "/registro");
  EXPECT_EQ(app_request_path("nuvel://app"), "/");
  EXPECT_EQ(app_request_path("nuvel://app/%5Fapp/version.json"), "/%5Fapp/version.json");

  // The same https address leaves the app after a user gesture and is refused without one. A
  // gesture does not help the file, javascript or foreign nuvel addresses.
  struct Case {
    const char* uri;
    bool gesture;
    Navigation verdict;
  } cases[] = {
      {"nuvel://app/ajustes", false, Navigation::Allow},   {"https://example.org/", true, Navigation::OpenExternally},
      {"mailto:a@b.c", true, Navigation::OpenExternally},  {"tel:+34600", true, Navigation::OpenExternally},
      {"https://example.org/", false, Navigation::Refuse},  // a script, a redirect or a frame: never leaves
      {"file:///etc/passwd", true, Navigation::Refuse},    {"nuvel://other/", true, Navigation::Refuse},
      {"about:blank", false, Navigation::Refuse},          {"javascript:alert(1)", true, Navigation::Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_navigation(c.uri, c.gesture), c.verdict) << c.uri;
}

}  // namespace
}  // namespace nuvel::shell
