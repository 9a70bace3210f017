// The device id: made once, kept, reused, and never taken from a file whose
// content could not be part of a file name.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "core/setup.h"
#include "testkit/testkit.h"
#include "transfer/device_id.h"

using namespace nuvel;
using testkit::read_file;
using namespace nuvel::transfer;

namespace {

// Binary mode keeps line endings and odd bytes as given. The temporary stream closes at the end of
// the statement, so the content is in the file before the loader reads it.
void write_file(const std::filesystem::path& p, const std::string& content) {
  std::ofstream(p, std::ios::binary) << content;
}

// The whole text must match: 32 lowercase digits and nothing around them, so a trailing newline or
// an uppercase digit fails.
bool is_new_id(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{32}")); }

}  // namespace

TEST(DeviceId, NewIdIsMadeOnceAndReused) {
  testkit::TempDir dir;
  auto first = load_device_id(dir.path());
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(is_new_id(*first)) << *first;
  EXPECT_EQ(read_file(dir.path() / "device_id.txt"), *first);  // exactly the 32 bytes
  EXPECT_EQ(*load_device_id(dir.path()), *first);

  // A second folder must get a different id, which shows that the id belongs to the folder and not
  // to the process or the machine.
  testkit::TempDir other;
  EXPECT_NE(*load_device_id(other.path()), *first);
}

TEST(DeviceId, UsableContentIsKeptAsWritten) {
  // 64 characters is the longest id accepted; the next test shows 65 being refused.
  const std::string longest(64, 'x');
  struct Case {
    std::string content, id;
  };
  const Case cases[] = {
      {"abc\r\n", "abc"},
      {"  \t0123456789ABCDEF0123456789ABCDEF\n", "0123456789ABCDEF0123456789ABCDEF"},  // never normalised
      {"mi-portatil_2", "mi-portatil_2"},
      {"\xC2\xA0"
       "dev\xE3\x80\x80",
       "dev"},  // Unicode white space trims too
      {longest, longest},
  };
  for (const auto& c : cases) {
    testkit::TempDir dir;
    write_file(dir.path() / "device_id.txt", c.content);
    EXPECT_EQ(*load_device_id(dir.path()), c.id);
    EXPECT_EQ(read_file(dir.path() / "device_id.txt"), c.content);  // not rewritten
  }
}

TEST(DeviceId, UnusableContentGetsANewId) {
  // One reason for refusal each: nothing left after trimming, bytes that are not UTF-8, path
  // separators, an inner space, a NUL, one character too many, a letter outside ASCII. The NUL
  // case passes its length of 4, since without it the text would stop at "id", which is usable.
  for (const std::string& content :
       {std::string(""), std::string(" \n\t\r\n"), std::string("\xFF\xFE"), std::string("../../etc/passwd"),
        std::string("a/b"), std::string("a\\b"), std::string("..\\..\\x"), std::string("two words"),
        std::string("id\0x", 4), std::string(65, 'x'), std::string("caf\xC3\xA9")}) {
    testkit::TempDir dir;
    write_file(dir.path() / "device_id.txt", content);
    auto id = load_device_id(dir.path());
    ASSERT_TRUE(id.ok());
    EXPECT_TRUE(is_new_id(*id)) << content;
    // The replacement is written over the unusable content, so the next start finds a good id.
    EXPECT_EQ(read_file(dir.path() / "device_id.txt"), *id);
  }
}

TEST(DeviceId, UnwritableFileStillGivesAnId) {
  testkit::TempDir dir;
  // A directory under the file's name makes both opening and replacing it fail, whatever rights
  // the user running the tests has.
  std::filesystem::create_directory(dir.path() / "device_id.txt");  // can be neither read nor written
  auto a = load_device_id(dir.path());
  auto b = load_device_id(dir.path());
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_TRUE(is_new_id(*a));
  EXPECT_NE(*a, *b);  // each start makes another
}

TEST(DeviceId, StartUpKeepsItInTheState) {
  testkit::TempDir dir;
  write_file(dir.path() / "device_id.txt", "equipo-1\n");
  // Set-up runs directly in this folder, so it finds the file written above; the state holds the
  // id with its newline trimmed.
  testkit::Backend app(dir.path());
  EXPECT_EQ(app.state().device_id, "equipo-1");

  testkit::Backend fresh;
  EXPECT_TRUE(is_new_id(fresh.state().device_id));
  EXPECT_EQ(read_file(fresh.data_dir() / "device_id.txt"), fresh.state().device_id);
}

TEST(DeviceId, HexEncoding) {
  // The starting "x" must survive, which shows that the encoder appends. The input gives its
  // length because its first byte is NUL, and byte 5 must come out as "05", with its leading zero.
  std::string out = "x";
  encode_hex_lower(std::string("\x00\x05\xab\xff", 4), out);
  EXPECT_EQ(out, "x0005abff");
}

TEST(DeviceId, SetUpRunsTheStepsInOrderAndKeepsTheId) {
  testkit::TempDir dir;
  std::vector<std::string> ran;
  SetupSteps steps;
  steps.migrate_xp = [&](Database& db) {
    // The count is 1 only if the tasks table exists by now, so "xp:1" proves that the schema is
    // made before this step.
    ran.push_back("xp:" + testkit::query_value(db, "SELECT count(*) FROM sqlite_master WHERE name='tasks'").dump());
  };
  steps.load_device_id = [&](const std::filesystem::path& data_dir) -> Result<std::string> {
    ran.push_back("id:" + data_dir.filename().string());
    return std::string("dev-1");
  };
  // Records the id it is handed, so "counters:dev-1" shows that the loaded id reaches this step
  // and that loading came first.
  steps.migrate_counters = [&](Database&, const std::string& id) { ran.push_back("counters:" + id); };
  steps.daily_backup = [&](Database&, const std::filesystem::path& backups) {
    ran.push_back("backup:" + backups.filename().string());
  };
  auto state = setup_core(dir.path() / "data", steps);
  ASSERT_TRUE(state.ok()) << state.error().text();
  EXPECT_EQ(ran, (std::vector<std::string>{"xp:1", "id:data", "counters:dev-1", "backup:respaldos"}));
  EXPECT_EQ((*state)->device_id, "dev-1");

  // Only a dead secure random source fails the step, and then no id is made up.
  steps.load_device_id = [](const std::filesystem::path&) -> Result<std::string> { return Error("sin azar"); };
  // The same folder is set up a second time with the other steps unchanged, so only the id step
  // can be the cause of the failure. Its text "sin azar" must follow the set-up's own prefix.
  auto failed = setup_core(dir.path() / "data", steps);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "no se pudo crear el identificador del dispositivo: sin azar");
}
