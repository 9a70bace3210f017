// The page meets the same plugin answers in the browser as on the desktop:
// one table of calls, answered by the desktop bridge over the shell's
// plugins and by the dev host over HTTP, both on the recording platform.
#include <gtest/gtest.h>

#include "core/sentences.h"
#include "host.h"
#include "http/server.h"
#include "routes.h"
#include "shell/bridge.h"
#include "testkit/raw_http.h"

namespace nuvel::devhost {
namespace {

// Builds two complete answerers in one process, a desktop bridge called directly and a dev host
// reached through a real local socket, and puts the same calls to both. A call goes to the bridge
// as one JSON line and to the server as a POST whose path carries the name and whose body carries
// the arguments. Both must be loaded with the same dialog answers before the first call. Both also
// keep state from call to call, so the rows form a sequence and cannot be reordered freely.
std::string request(const std::string& target, const std::string& body) {
  // The length is counted in bytes, as HTTP needs: the "ñ" in one of the bodies counts as two.
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// "plugin:dialog|save" -> "/__plugin/dialog%7Csave", as the interface sends it.
std::string plugin_target(const std::string& name) {
  std::string target = "/__plugin/";
  // The prefix is cut by its length and not checked, so a name under seven characters would throw.
  // Exactly "plugin:" leaves nothing and gives "/__plugin/". Only the bar is escaped; a name with
  // a space or a percent sign would need more.
  for (char c : name.substr(std::string("plugin:").size())) target += c == '|' ? std::string("%7C") : std::string(1, c);
  return target;
}

// Members are built in the order declared and each takes ones above it, so moving a line can hand
// over an object not yet built.
struct Desktop {
  CommandTable table;
  AsyncRuntime runtime;
  RecordingHost platform;
  context::FsScope scope;
  shell::ScopedFiles picked{scope, platform};
  shell::Plugins plugins{platform, picked};
  // Tasks run at once on the calling thread, with no event loop to wait for.
  shell::Bridge bridge{table, runtime, plugins, [](std::function<void()> task) { task(); }};

  std::string answer(const std::string& name, const Json& args) {
    std::string line;
    // The callback writes to a local by reference, so it must run before this function returns.
    bridge.handle(Json{{"name", name}, {"args", args}}.dump(), {"nuvel://app/ajustes", "main"}, CallSource{},
                  [&line](std::string answered) { line = std::move(answered); });
    return line;
  }
};

struct Browser {
  Host host;
  http::Server server{routes(host)};
  // Port 0 lets the system choose a free one, which the client below then needs.
  unsigned short port = server.start("127.0.0.1", 0).value();
  testkit::RawClient client{port};

  std::string answer(const std::string& target, const std::string& body) {
    client.send(request(target, body));
    auto reply = client.read_reply();
    // Only the body is compared, not the status. A lost reply becomes text that matches no row, so
    // the test fails there and goes on.
    return reply ? reply->body() : "no answer";
  }
};

TEST(PluginAnswers, TheBrowserAndTheDesktopAnswerEveryCallAlike) {
  Desktop desktop;
  Browser browser;
  const Json picked = {{"plugin:dialog|save", {{"ok", "/elegido/copia.json"}}},
                       {"plugin:dialog|open", {{"ok", "/elegido/otro.json"}}}};
  ASSERT_TRUE(desktop.platform.set_answers(picked));
  ASSERT_EQ(browser.answer("/__test/plugin-answers", picked.dump()), "{\"ok\":null}");

  auto ok = [](const Json& value) { return Json{{"ok", value}}; };
  auto err = [](const std::string& text) { return Json{{"err", text}}; };
  const std::string file = "/elegido/copia.json";
  const std::string opened = "/elegido/otro.json";
  // Order matters. Reading the opened path is forbidden even after a folder pick answers with it;
  // after the file pick with filters, the same read gets as far as "No such file or directory".
  // Likewise the save path refuses a write until a valid save dialog, then is missing, written and
  // read back.
  const struct {
    std::string name;
    Json args;
    Json answer;
  } calls[] = {
      {"plugin:notification|is_permission_granted", Json::object(), ok(true)},
      {"plugin:notification|request_permission", Json::object(), ok("granted")},
      {"plugin:notification|notify", {{"options", {{"title", "En un rato"}, {"body", "Leer · 07:30"}}}}, ok(nullptr)},
      {"plugin:notification|notify",
       {{"options", Json::object()}},
       err("invalid args `title` for command `plugin:notification|notify`: missing required key")},
      {"plugin:window|request_user_attention", {{"label", "main"}, {"value", {{"type", "Critical"}}}}, ok(nullptr)},
      {"plugin:window|request_user_attention",
       {{"label", "other"}, {"value", {{"type", "Critical"}}}},
       err("window not found: other")},
      {"plugin:window|close", Json::object(), err("Command plugin:window|close not allowed by ACL")},
      {"plugin:fs|remove", {{"path", file}}, err("Command plugin:fs|remove not allowed by ACL")},
      {"plugin:", Json::object(), err("Command plugin: not allowed by ACL")},
      {"plugin:opener|open_url", {{"url", "https://example.org/x"}}, ok(nullptr)},
      {"plugin:opener|open_url", {{"url", "file:///etc/passwd"}}, err("Not allowed to open url file:///etc/passwd")},
      {"plugin:opener|open_url",
       {{"url", "https://example.org"}, {"with", "/bin/sh"}},
       err("plugin:opener|open_url with a chosen program is not available in this version of Nuvel")},
      {"plugin:dialog|open", {{"options", {{"directory", true}}}}, ok(opened)},
      {"plugin:fs|read_text_file", {{"path", opened}}, err("forbidden path: " + opened)},
      {"plugin:dialog|open",
       {{"options", {{"multiple", true}}}},
       err("plugin:dialog|open (several files) is not available in this version of Nuvel")},
      {"plugin:dialog|open",
       {{"options", {{"filters", {{{"name", "Nuvel backup"}, {"extensions", {"json", "nuvel_bk"}}}}}}}},
       ok(opened)},
      {"plugin:fs|read_text_file",
       {{"path", opened}},
       err(std::string(kPickedFileNotReadText) + ": No such file or directory")},
      {"plugin:fs|read_text_file", {{"path", "/home/u/vuro.db"}}, err("forbidden path: /home/u/vuro.db")},
      {"plugin:fs|write_text_file", {{"path", file}, {"contents", "x"}}, err("forbidden path: " + file)},
      {"plugin:dialog|save",
       {{"options", {{"filters", "json"}}}},
       err("invalid args `filters` for command `plugin:dialog|save`: expected a list")},
      {"plugin:dialog|save",
       {{"options", {{"defaultPath", "copia.json"}, {"filters", {{{"name", "JSON"}, {"extensions", {"json"}}}}}}}},
       ok(file)},
      {"plugin:fs|read_text_file",
       {{"path", file}},
       err(std::string(kPickedFileNotReadText) + ": No such file or directory")},
      {"plugin:fs|write_text_file",
       {{"path", file}},
       err("invalid args `contents` for command `plugin:fs|write_text_file`: missing required key")},
      {"plugin:fs|write_text_file", {{"path", file}, {"contents", "{\"tareas\": \"ñ\"}"}}, ok(nullptr)},
      {"plugin:fs|read_text_file", {{"path", file}}, ok("{\"tareas\": \"ñ\"}")},
      {"plugin:fs|scope-app-index", Json::object(),
       err("plugin:fs|scope-app-index is not available in this version of Nuvel")},
      {"plugin:os|platform", Json::object(), err("plugin:os|platform is not available in this version of Nuvel")},
  };
  for (const auto& call : calls) {
    std::string on_desktop = desktop.answer(call.name, call.args);
    // Raw text is compared, so key order and spacing must agree as well.
    EXPECT_EQ(browser.answer(plugin_target(call.name), call.args.dump()), on_desktop) << call.name;
    // Text that does not parse becomes a null value, which equals no row, since each expects an
    // object with "ok" or "err".
    EXPECT_EQ(parse_json(on_desktop).value_or(Json()), call.answer) << call.name << " " << call.args.dump();
  }
}

}  // namespace
}  // namespace nuvel::devhost
