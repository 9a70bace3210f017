/*
 * Drives Plugins by command name and JSON arguments, with FakeHost in place of the desktop's
 * dialogs, notifications and window. A file path that FakeHost answers to a dialog command becomes
 * admitted in the fixture's scope, and the file commands and direct calls on ScopedFiles are then
 * judged by that same scope. The file tests work on real files in a temporary directory, while the
 * others compare the answers and what FakeHost recorded. The fixture is built anew for each test,
 * so an admission in one does not reach the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "core/sentences.h"
#include "files/other_writer.h"
#include "shell/plugins.h"
#include "testkit/basics.h"

namespace nuvel::shell {
namespace {

// Records what the plugins ask of the platform and answers as told.
struct FakeHost : PluginHost {
  // The answer to every pick until a test changes it. Without a value it plays a cancelled dialog.
  std::optional<std::string> next_pick;
  SaveRequest last_save;
  OpenRequest last_open;
  std::vector<std::string> opened;
  std::vector<std::pair<std::string, std::string>> notes;
  std::vector<bool> attention;
  bool notifications_work = true;

  // Answers before it returns, as the other two pickers do, so the tests need no event loop. The
  // folder request itself is not recorded.
  void pick_folder(const FolderRequest&, PathAnswer done) override { done(next_pick); }
  void pick_save_path(const SaveRequest& request, PathAnswer done) override {
    last_save = request;
    done(next_pick);
  }
  void pick_file(const OpenRequest& request, PathAnswer done) override {
    last_open = request;
    done(next_pick);
  }
  Result<void> show_notification(const std::string& title, const std::string& body) override {
    // Returns before anything is recorded, so notes holds only the notifications that succeeded.
    if (!notifications_work) return Error("The name org.freedesktop.Notifications was not provided");
    notes.emplace_back(title, body);
    return success();
  }
  Result<void> open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return success();
  }
  Result<void> request_attention(bool wanted) override {
    attention.push_back(wanted);
    return success();
  }
};

class PluginsTest : public ::testing::Test {
 protected:
  // Turns the callback interface into a plain return value. The callback writes to locals by
  // reference, so it has to run before plugins.call returns, which FakeHost's immediate answers
  // make possible.
  Answer call(const std::string& name, const Json& args = Json::object()) {
    std::optional<Answer> answer;
    int answers = 0;
    plugins.call(name, args, [&](Answer a) {
      answer = a;
      ++answers;
    });
    // Catches a command that never answers as well as one that answers twice. It is an EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(answers, 1) << name;
    // The fallback is a failed answer whose text is itself valid JSON, so err() can parse it and
    // the test goes on to report the mismatch.
    return answer.value_or(Answer{false, "\"no answer\""});
  }
  // Expects a failure and unwraps its message, which travels as a JSON string: "\"window not
  // found: other\"" becomes the bare sentence that the tests compare.
  std::string err(const std::string& name, const Json& args = Json::object()) {
    Answer a = call(name, args);
    EXPECT_FALSE(a.ok) << name << " answered " << a.json;
    return Json::parse(a.json).get<std::string>();
  }

  // Members are constructed in the order they are declared, and picked is built from scope and
  // files, plugins from host and picked, so this order has to stay.
  FakeHost host;
  context::FsScope scope;
  DiskFiles files;
  ScopedFiles picked{scope, files};
  Plugins plugins{host, picked};
  testkit::TempDir dir;
};

TEST_F(PluginsTest, SavePickAdmitsThatFileForWritingAndReadingBack) {
  // This local path hides the fixture's ScopedFiles member of the same name for the rest of the
  // test.
  std::string picked = (dir.path() / "nuvel-backup-20261215.json").string();
  std::string elsewhere = (dir.path() / "vuro.db").string();
  host.next_pick = picked;
  Answer save = call(
      "plugin:dialog|save",
      {{"options",
        {{"defaultPath", "nuvel-backup-20261215.json"}, {"filters", {{{"name", "JSON"}, {"extensions", {"json"}}}}}}}});
  EXPECT_EQ(save.json, Json(picked).dump());
  EXPECT_EQ(host.last_save.default_path, "nuvel-backup-20261215.json");
  ASSERT_EQ(host.last_save.filters.size(), 1u);
  EXPECT_EQ(host.last_save.filters[0].extensions, std::vector<std::string>{"json"});

  // Quotes, letters outside ASCII and a final newline have to survive both the JSON encoding and
  // the trip through the file.
  std::string text = "{\"a\": \"ñandú\"}\n";
  EXPECT_EQ(call("plugin:fs|write_text_file", {{"path", picked}, {"contents", text}}).json, "null");
  EXPECT_EQ(call("plugin:fs|read_text_file", {{"path", picked}}).json, Json(text).dump());

  // The second file lies in the same directory as the picked one, so these refusals show that a
  // pick admits one file and not its folder.
  EXPECT_EQ(err("plugin:fs|write_text_file", {{"path", elsewhere}, {"contents", "x"}}), "forbidden path: " + elsewhere);
  EXPECT_EQ(err("plugin:fs|read_text_file", {{"path", elsewhere}}), "forbidden path: " + elsewhere);
  // The refusal has to come before the file is opened for writing, or an empty file would be left
  // here.
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

// The file the user picked is replaced whole or not at all, and a failure says
// which file failed in the native side's sentence, the system's detail after it.
TEST_F(PluginsTest, APickedFileThatCannotBeWrittenOrReadKeepsWhatItHeld) {
  const std::filesystem::path picked_file = dir.path() / "copia.json";
  std::ofstream(picked_file) << "the backup of yesterday";
  scope.admit(picked_file.string());
  {
    // The 10000 bytes written below exceed this limit of 4096, so the write fails with the
    // system's text for EFBIG, as it would partway through on a full disk.
    const testkit::FileSizeLimit full_disk(4096);
    EXPECT_EQ(err("plugin:fs|write_text_file", {{"path", picked_file.string()}, {"contents", std::string(10000, 'x')}}),
              std::string(kPickedFileNotWrittenText) + ": File too large");
    // The same failure without the plugin layer: ScopedFiles gives the sentence as plain text, and
    // the command above only wraps it in JSON.
    auto failed = picked.write_text(picked_file.string(), std::string(10000, 'x'));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), std::string(kPickedFileNotWrittenText) + ": File too large");
  }
  EXPECT_EQ(testkit::read_file(picked_file), "the backup of yesterday");
  // Lists the whole directory, since a temporary file left behind by the failed writes would show
  // up as a second name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"copia.json"});

  // What a killed write of any picked file left beside it goes with the next
  // write once it is old; any other name of that form stays, also the
  // unmarked one that a write of that very file could have left.
  const std::string ended = std::to_string(testkit::ended_process());
  // Builds the unmarked form: "copia.json" gives ".copia.json.N-0.tmp", where N is the number in
  // ended.
  const auto beside = [&](const std::string& name) { return dir.path() / ("." + name + "." + ended + "-0.tmp"); };
  // The marked form differs only in ".nuvel" before ".tmp", and that mark decides which leftover
  // is removed below.
  const auto picked_beside = [&](const std::string& name) {
    return dir.path() / ("." + name + "." + ended + "-0.nuvel.tmp");
  };
  // One unmarked name for the file about to be written, one marked name for a different file and
  // one unmarked name for a third. Only the marked one may go.
  for (const auto& leftover :
       {beside("copia.json"), picked_beside("nuvel-backup-20261214.json"), beside("otra.json")}) {
    std::ofstream(leftover) << "cut";
    // Dated back instead of waited for. The stream above is a temporary that is closed by the end
    // of its statement, so no later flush can make the file look new again.
    std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
  }
  EXPECT_EQ(call("plugin:fs|write_text_file", {{"path", picked_file.string()}, {"contents", "new"}}).json, "null");
  EXPECT_EQ(testkit::read_file(picked_file), "new");
  EXPECT_TRUE(std::filesystem::exists(beside("copia.json")));
  // Removed although the write was to copia.json: the mark and the age count, not whose leftover
  // it is.
  EXPECT_FALSE(std::filesystem::exists(picked_beside("nuvel-backup-20261214.json")));
  EXPECT_TRUE(std::filesystem::exists(beside("otra.json")));
  std::filesystem::remove(beside("copia.json"));
  std::filesystem::remove(beside("otra.json"));

  // Admitted but never created, so the failures below come from the file system and not from the
  // scope, which would answer "forbidden path".
  const std::string gone = (dir.path() / "img.png").string();
  scope.admit(gone);
  EXPECT_EQ(err("plugin:fs|read_text_file", {{"path", gone}}),
            std::string(kPickedFileNotReadText) + ": No such file or directory");
  EXPECT_EQ(picked.read_text(gone).error().text(), std::string(kPickedFileNotReadText) + ": No such file or directory");
  EXPECT_EQ(picked.holds_text(gone).error().text(),
            std::string(kPickedFileNotReadText) + ": No such file or directory");
}

// A link that another user planted in a folder open to everyone is refused
// with the sentence of a picked file not written and, as its detail, why and
// which link: the interface words both.
TEST_F(PluginsTest, APickedPathThroughAnotherUsersLinkIsRefusedWithTheReason) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "another user's link is made by a chown, which takes root";
  }
  const std::filesystem::path keys = dir.path() / "authorized_keys";
  std::ofstream(keys) << "the user's keys";
  const std::filesystem::path shared = dir.path() / "tmp";
  std::filesystem::create_directory(shared);
  // Mode 1777, as /tmp has: everyone may create entries here, but the sticky bit keeps users from
  // removing each other's.
  std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  const std::filesystem::path planted = shared / "report.json";
  std::filesystem::create_symlink(keys, planted);
  // lchown changes the owner of the link itself. chown would follow it and give away the keys file
  // instead.
  ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);  // nobody's
  // The link's own path is admitted, so the scope lets the write through and the refusal has to
  // come from the writing step.
  scope.admit(planted.string());
  EXPECT_EQ(err("plugin:fs|write_text_file", {{"path", planted.string()}, {"contents", "the backup"}}),
            std::string(kPickedFileNotWrittenText) + ": " + kLinkNotFollowedText + ": " + planted.string());
  // Had the link been followed, the backup would have replaced the text of the target.
  EXPECT_EQ(testkit::read_file(keys), "the user's keys");
}

TEST_F(PluginsTest, OpenPickAdmitsThatFileForReading) {
  std::string picked_file = (dir.path() / "copia.nuvel_bk").string();
  std::ofstream(picked_file) << "{\"tasks\": []}";
  host.next_pick = picked_file;
  Answer open =
      call("plugin:dialog|open", {{"options",
                                   {{"title", "Import…"},
                                    {"multiple", false},
                                    {"filters", {{{"name", "Nuvel backup"}, {"extensions", {"json", "nuvel_bk"}}}}}}}});
  EXPECT_EQ(open.json, Json(picked_file).dump());
  EXPECT_EQ(host.last_open.title, "Import…");
  ASSERT_EQ(host.last_open.filters.size(), 1u);
  EXPECT_EQ(host.last_open.filters[0].extensions, (std::vector<std::string>{"json", "nuvel_bk"}));
  EXPECT_EQ(call("plugin:fs|read_text_file", {{"path", picked_file}}).json, Json("{\"tasks\": []}").dump());
  // Commands reach the same file through the same scope.
  EXPECT_EQ(picked.read_text(picked_file).value(), "{\"tasks\": []}");
  // The direct call is held to the scope too: a neighbour of the picked file stays refused.
  EXPECT_FALSE(picked.read_text((dir.path() / "vuro.db").string()));

  // next_pick still holds a path here, so the refusal is about the request for several files and
  // not about an empty pick.
  EXPECT_EQ(err("plugin:dialog|open", {{"options", {{"multiple", true}}}}),
            "plugin:dialog|open (several files) is not available in this version of Nuvel");
}

TEST_F(PluginsTest, CancelledDialogsAnswerNullAndAdmitNothing) {
  // A cancelled dialog is a successful answer of null, not an error, so the calls below use call()
  // and not err().
  host.next_pick.reset();
  EXPECT_EQ(call("plugin:dialog|save", {{"options", Json::object()}}).json, "null");
  EXPECT_EQ(call("plugin:dialog|open", {{"options", {{"directory", true}}}}).json, "null");
  EXPECT_EQ(call("plugin:dialog|open", {{"options", Json::object()}}).json, "null");
  host.next_pick = "/srv/shared";
  EXPECT_EQ(call("plugin:dialog|open", {{"options", {{"directory", true}}}}).json, "\"/srv/shared\"");
  // A picked folder names a place for the native side, not a file for the page.
  EXPECT_FALSE(scope.check("/srv/shared"));
}

TEST_F(PluginsTest, OpenerHandsOnlyScopedAddressesToTheSystem) {
  EXPECT_EQ(call("plugin:opener|open_url", {{"url", "https://example.org/x"}}).json, "null");
  EXPECT_EQ(err("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}),
            "Not allowed to open url file:///etc/passwd");
  // The address alone would be allowed; naming a program in "with" is what gets it refused. Any
  // message will do, so the wording is not fixed.
  EXPECT_NE(err("plugin:opener|open_url", {{"url", "https://example.org"}, {"with", "/bin/sh"}}), "");
  // A single entry shows that neither refused request reached the host.
  EXPECT_EQ(host.opened, std::vector<std::string>{"https://example.org/x"});
}

TEST_F(PluginsTest, NotificationsAndAttention) {
  EXPECT_EQ(call("plugin:notification|notify", {{"options", {{"title", "En un rato"}, {"body", "Leer · 07:30"}}}}).json,
            "null");
  ASSERT_EQ(host.notes.size(), 1u);
  EXPECT_EQ(host.notes[0], std::make_pair(std::string("En un rato"), std::string("Leer · 07:30")));
  EXPECT_EQ(call("plugin:notification|is_permission_granted").json, "true");
  EXPECT_EQ(call("plugin:notification|request_permission").json, "\"granted\"");
  host.notifications_work = false;  // no notification daemon: a plain failure, nothing worse
  // The host's error text reaches the page unchanged.
  EXPECT_EQ(err("plugin:notification|notify", {{"options", {{"title", "t"}}}}),
            "The name org.freedesktop.Notifications was not provided");

  EXPECT_EQ(call("plugin:window|request_user_attention", {{"label", "main"}, {"value", {{"type", "Critical"}}}}).json,
            "null");
  // A null value withdraws the request for attention, which the host sees as false.
  EXPECT_EQ(call("plugin:window|request_user_attention", {{"label", "main"}, {"value", nullptr}}).json, "null");
  EXPECT_EQ(err("plugin:window|request_user_attention", {{"label", "other"}, {"value", {{"type", "Critical"}}}}),
            "window not found: other");
  // Two entries for three calls: the one for the unknown window failed before it reached the host.
  EXPECT_EQ(host.attention, (std::vector<bool>{true, false}));
}

TEST_F(PluginsTest, BadArgumentsAndCommandsWeDoNotCarry) {
  // A value of the wrong type and a missing key get different sentences, and both name the
  // argument and the command.
  EXPECT_EQ(err("plugin:fs|read_text_file", {{"path", 7}}),
            "invalid args `path` for command `plugin:fs|read_text_file`: expected a string");
  EXPECT_EQ(err("plugin:opener|open_url", Json::object()),
            "invalid args `url` for command `plugin:opener|open_url`: missing required key");
  // An unknown command still gets an answer, a failure that carries its full name, so the page is
  // not left waiting.
  EXPECT_EQ(err("plugin:fs|scope-app-index"), "plugin:fs|scope-app-index is not available in this version of Nuvel");
  EXPECT_EQ(err("plugin:os|platform"), "plugin:os|platform is not available in this version of Nuvel");
  EXPECT_TRUE(host.opened.empty());
}

}  // namespace
}  // namespace nuvel::shell
