/*
 * Sends JSON arguments through dispatch_command and checks what comes back: the arguments are read
 * into typed values, the command's body runs, and its result reaches a callback as JSON text.
 * Several tests share probe_table() and the dispatch() helper, which waits for the answer; those
 * that watch the callback or move their arguments call dispatch_command themselves. An unknown
 * name shows in the return value instead of an answer. The last test uses the full backend to see
 * which commands a poisoned database lock stops.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "core/dispatcher.h"
#include "testkit/testkit.h"

using namespace nuvel;

namespace {

// A table of one probe command per argument kind, answering what it took.
CommandTable probe_table() {
  CommandTable t;
  t.add(
      "text", Mode::Sync, [](std::string v) -> Result<std::string> { return v; }, in::text("v"));
  t.add(
      "optional_text", Mode::Sync, [](std::optional<std::string> v) -> Result<std::optional<std::string>> { return v; },
      in::optional_text("v"));
  t.add(
      "integer", Mode::Sync, [](std::int64_t v) -> Result<std::int64_t> { return v; }, in::integer("v"));
  t.add(
      "port", Mode::Sync, [](std::uint16_t v) -> Result<std::int64_t> { return v; }, in::port("v"));
  t.add(
      "boolean", Mode::Sync, [](bool v) -> Result<bool> { return v; }, in::boolean("v"));
  t.add(
      "optional_integer", Mode::Sync,
      [](std::optional<std::int64_t> v) -> Result<std::optional<std::int64_t>> { return v; },
      in::optional_integer("v"));
  t.add(
      "optional_integer_list", Mode::Sync,
      [](std::optional<std::vector<std::int64_t>> v) -> Result<OrderedJson> {
        // An absent list gets its own word so that a test can tell it from an empty one: a missing
        // or null `v` answers "absent", while `[]` answers `[]`.
        return v ? OrderedJson(*v) : OrderedJson("absent");
      },
      in::optional_integer_list("v"));
  // Either input can be refused here, which lets a test see which of them is reported.
  t.add(
      "two", Mode::Sync, [](std::int64_t, std::string) -> Result<void> { return success(); }, in::integer("a"),
      in::text("b"));
  t.add("fails", Mode::Sync, []() -> Result<void> { return Error("La nota está vacía"); });
  t.add("throws", Mode::Sync, []() -> Result<void> { throw std::runtime_error("boom"); });
  t.add(
      "async_echo", Mode::Async, [](std::string v) -> Result<std::string> { return v; }, in::text("v"));
  // The body would succeed, so an error answer to this command shows that it was stopped before
  // the body ran.
  t.add(
      "needs_state", Mode::Sync, [](EstadoApp&) -> Result<void> { return success(); }, in::state);
  return t;
}

// Waits until the command has answered, so it serves Mode::Async as well. Its own "not found"
// marks an unknown name and, unlike a real answer, is not valid JSON.
Answer dispatch(const CommandTable& t, AsyncRuntime& rt, const std::string& name, const Json& args,
                const CallSource& source = {}) {
  std::promise<Answer> p;
  auto f = p.get_future();
  std::atomic<int> answers{0};
  bool known = dispatch_command(t, rt, name, args, source, [&](Answer a) {
    // Counted before set_value, so the count is already there when get() returns. A second
    // set_value on the same promise would throw std::future_error.
    ++answers;
    p.set_value(std::move(a));
  });
  // Must come before f.get(): an unknown name never calls the callback, and the wait would not
  // end.
  if (!known) return {false, "not found"};
  Answer a = f.get();
  EXPECT_EQ(answers.load(), 1);
  return a;
}

}  // namespace

TEST(Dispatcher, ArgumentKindsAcceptTheirValuesAndRefuseEveryOther) {
  auto t = probe_table();
  AsyncRuntime rt;
  struct Case {
    const char* command;
    const char* args;
    const char* answer;
  } cases[] = {
      {"text", R"({"v":""})", R"("")"},
      {"text", R"({"v":" x "})", R"(" x ")"},
      {"text", R"({})", nullptr},
      {"text", R"({"v":null})", nullptr},
      {"text", R"({"v":1})", nullptr},
      {"optional_text", R"({})", "null"},
      {"optional_text", R"({"v":null})", "null"},
      {"optional_text", R"({"v":"a"})", R"("a")"},
      {"optional_text", R"({"v":false})", nullptr},
      {"integer", R"({"v":-9223372036854775808})", "-9223372036854775808"},
      {"integer", R"({"v":9223372036854775807})", "9223372036854775807"},
      {"integer", R"({"v":9223372036854775808})", nullptr},
      {"integer", R"({"v":7.0})", nullptr},
      {"integer", R"({"v":7e0})", nullptr},
      {"integer", R"({"v":7.5})", nullptr},
      {"integer", R"({"v":"7"})", nullptr},
      {"integer", R"({"v":true})", nullptr},
      {"integer", R"({"v":[7]})", nullptr},
      {"port", R"({"v":0})", "0"},
      {"port", R"({"v":65535})", "65535"},
      {"port", R"({"v":8443})", "8443"},
      {"port", R"({"v":65536})", nullptr},
      {"port", R"({"v":70000})", nullptr},
      {"port", R"({"v":-1})", nullptr},
      {"boolean", R"({"v":true})", "true"},
      {"boolean", R"({"v":1})", nullptr},
      {"boolean", R"({"v":"true"})", nullptr},
      {"optional_integer", R"({})", "null"},
      {"optional_integer", R"({"v":3})", "3"},
      {"optional_integer", R"({"v":3.5})", nullptr},
      {"optional_integer_list", R"({})", R"("absent")"},
      {"optional_integer_list", R"({"v":null})", R"("absent")"},
      {"optional_integer_list", R"({"v":[]})", "[]"},
      {"optional_integer_list", R"({"v":[1,2]})", "[1,2]"},
      {"optional_integer_list", R"({"v":[1,"2"]})", nullptr},
      {"optional_integer_list", R"({"v":[1,null]})", nullptr},
      {"optional_integer_list", R"({"v":{}})", nullptr},
      // Extra members are ignored; arguments that are not an object have no keys.
      {"text", R"({"v":"a","w":1})", R"("a")"},
      {"text", R"([1])", nullptr},
      {"optional_text", R"("x")", "null"},
  };
  // Integers go by how they are written as well as by size: 7.0 and 7e0 are whole numbers yet
  // refused. 9223372036854775808 is one past the 64-bit maximum, and 65536 is one past the highest
  // port.
  for (const auto& c : cases) {
    Answer a = dispatch(t, rt, c.command, Json::parse(c.args));
    // A null `answer` in the table marks a refusal, whose text must name both the argument and the
    // command in backquotes.
    if (c.answer) {
      EXPECT_TRUE(a.ok) << c.command << " " << c.args << ": " << a.json;
      EXPECT_EQ(a.json, c.answer) << c.command << " " << c.args;
    } else {
      EXPECT_FALSE(a.ok) << c.command << " " << c.args << ": " << a.json;
      auto text = Json::parse(a.json).get<std::string>();
      EXPECT_NE(text.find("`v`"), std::string::npos) << text;
      EXPECT_NE(text.find(std::string("`") + c.command + "`"), std::string::npos) << text;
    }
  }
}

TEST(Dispatcher, FirstBadInputStopsTheCall) {
  auto t = probe_table();
  AsyncRuntime rt;
  // Both inputs are bad, `a` being text and `b` a number. They are declared in that order, so the
  // error has to be about `a`.
  auto text = Json::parse(dispatch(t, rt, "two", {{"a", "x"}, {"b", 1}}).json).get<std::string>();
  EXPECT_NE(text.find("`a`"), std::string::npos) << text;
  EXPECT_EQ(dispatch(t, rt, "needs_state", Json::object()).json,
            R"("state `EstadoApp` is not registered for command `needs_state`")");
}

TEST(Dispatcher, NamesMatchExactly) {
  auto t = probe_table();
  AsyncRuntime rt;
  int called = 0;
  for (const char* name : {"Text", "text ", " text", "TEXT", ""}) {
    // False means that nobody answers: the callback stays uncalled, and the caller has to deal
    // with the name.
    EXPECT_FALSE(dispatch_command(t, rt, name, Json::object(), {}, [&](Answer) { ++called; })) << name;
  }
  EXPECT_EQ(called, 0);
}

TEST(Dispatcher, ErrorsAndFaultsAreAnsweredOnceAsJsonStrings) {
  auto t = probe_table();
  AsyncRuntime rt;
  Answer failed = dispatch(t, rt, "fails", Json::object());
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.json, "\"La nota está vacía\"");
  // An exception from a body does not escape to the caller: it becomes an error answer, with
  // `internal error: ` put before its what() text.
  Answer thrown = dispatch(t, rt, "throws", Json::object());
  EXPECT_FALSE(thrown.ok);
  EXPECT_EQ(thrown.json, "\"internal error: boom\"");
}

TEST(Dispatcher, ATextArgumentReachesTheBodyWithoutACopy) {
  // An import's argument is a whole backup, tens of megabytes.
  const char* sent = nullptr;
  // Compares addresses, not contents, so a copy made anywhere on the way answers false. `sent` is
  // captured by reference because it changes with each call.
  const auto same_text = [&sent](std::string v) -> Result<bool> { return v.data() == sent; };
  CommandTable t;
  t.add("sync", Mode::Sync, same_text, in::text("v"));
  t.add("async", Mode::Async, same_text, in::text("v"));
  t.add(
      "optional", Mode::Async, [&sent](std::optional<std::string> v) -> Result<bool> { return v->data() == sent; },
      in::optional_text("v"));
  AsyncRuntime rt;
  for (const char* name : {"sync", "async", "optional"}) {
    // The text has to be long: moving a long string hands over its heap block and keeps the
    // address, while a short one stored inside the string object would change address even when
    // moved.
    Json args = {{"v", std::string(1 << 20, 'x')}};
    // Taken before the call below moves `args` away.
    sent = args["v"].get_ref<const std::string&>().data();
    std::promise<Answer> answered;
    ASSERT_TRUE(dispatch_command(t, rt, name, std::move(args), {},
                                 [&answered](Answer a) { answered.set_value(std::move(a)); }));
    EXPECT_EQ(answered.get_future().get().json, "true") << name;
  }
}

TEST(Dispatcher, AsyncCommandsRunOnTheRuntimeAndAnswerOnce) {
  auto t = probe_table();
  AsyncRuntime rt;
  std::vector<std::future<Answer>> pending;
  // The callbacks refer to this vector, so it must stay in place until the last answer is in. Each
  // takes `i` by value because the loop has moved on by the time it runs.
  std::vector<std::promise<Answer>> promises(32);
  for (int i = 0; i < 32; ++i) {
    pending.push_back(promises[i].get_future());
    ASSERT_TRUE(dispatch_command(t, rt, "async_echo", {{"v", std::to_string(i)}}, {},
                                 [&promises, i](Answer a) { promises[i].set_value(std::move(a)); }));
  }
  // Answers may be produced in any order; reading them by index checks that each call got its own
  // text back.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(pending[i].get().json, "\"" + std::to_string(i) + "\"");
}

TEST(Dispatcher, PoisonedDatabaseLockAnswersTheFixedTextWhileOthersRun) {
  testkit::Backend app;
  EXPECT_EQ(app.poison_database(), "internal error: fault");
  // One argument object serves all three commands, since members a command does not ask for are
  // ignored.
  for (const char* name : {"get_setting", "set_setting", "refrescar_widget"}) {
    EXPECT_EQ(app.err(name, {{"key", "k"}, {"value", "v"}}), "poisoned lock: another task failed inside") << name;
  }
  EXPECT_EQ(app.ok("es_gnome").at("bandeja"), true);
  EXPECT_EQ(app.ok("tiene_alarma_exacta"), true);
  // Only the database lock is poisoned: the `servidor` lock in the same state can still be taken.
  EXPECT_TRUE(app.state().servidor.lock().ok());
}
