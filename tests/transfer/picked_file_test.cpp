// Export to and import from a file the user picked, through the real command
// table: the native side writes and reads the file itself, with the read-back
// check of the export, and a picked file is judged as soon as it is chosen.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/error_codes.h"
#include "core/sentences.h"
#include "envelope.h"
#include "testkit/testkit.h"
#include "transfer/commands.h"
#include "transfer/sync_files.h"

using namespace nuvel;
using namespace nuvel::transfer;

namespace {

// Files in memory behind a scope of picked paths, as the shell keeps them.
struct MemoryFiles : PickedFiles {
  // Both access methods test this set before they touch a counter or the map, so a refused path
  // leaves writes, reads and files as they were.
  std::set<std::string> picked;
  std::map<std::string, std::string> files;
  int writes = 0;
  int reads = 0;
  // Each permitted read uses up one. With 1, the first read-back is empty and the next returns the
  // stored text; with 2, the read-back after a second write is empty too.
  int empty_reads = 0;  // the next reads come back empty, as a write the disk lost

  Result<void> write_text(const std::string& path, std::string_view contents) override {
    if (!picked.count(path)) return Error("forbidden path: " + path);
    ++writes;
    files[path] = std::string(contents);
    return success();
  }
  Result<std::string> read_text(const std::string& path) override {
    if (!picked.count(path)) return Error("forbidden path: " + path);
    ++reads;
    // The stored text stays in the map, so a test can tell a read that came back empty from a file
    // that is really empty or missing.
    if (empty_reads > 0) {
      --empty_reads;
      return std::string();
    }
    auto file = files.find(path);
    if (file == files.end()) return Error(std::string(kPickedFileNotReadText) + ": No such file or directory");
    return file->second;
  }
  // Going through read_text means this check obeys the same scope, adds to reads and uses up an
  // empty read, so an export that asks only whether text is there meets the same simulated loss.
  Result<bool> holds_text(const std::string& path) override {
    auto text = read_text(path);
    if (!text) return text.error();
    return !text->empty();
  }
};

// Only a key into the in-memory map; no file on disk is involved.
constexpr const char* kPicked = "/elegido/copia.json";

// Each device has its own backend and its own files, so a document reaches another device only
// when a test copies the string across.
struct PickingDevice {
  testkit::Backend app;
  MemoryFiles files;
  PickingDevice() {
    // The backend is given the address of files, so what a test changes there later, such as
    // picked paths, contents or empty reads, is what the next command sees.
    app.use_picked_files(&files);
    files.picked.insert(kPicked);
  }
};

}  // namespace

TEST(PickedFile, ExportWritesTheDocumentThatAnotherDeviceImportsFromItsFile) {
  PickingDevice here;
  PickingDevice there;
  here.app.ok("add_task", {{"text", "Exportada"}});
  EXPECT_EQ(here.app.ok("export_to_file", {{"ruta", kPicked}, {"password", nullptr}}), Json());
  // One write is enough when the read-back finds text; the second is kept for an empty one.
  EXPECT_EQ(here.files.writes, 1);
  const std::string written = here.files.files.at(kPicked);
  EXPECT_TRUE(parse_json(written)->contains("tasks"));

  // Placed straight into the map, so the path must already be in the picked set, which the
  // constructor sees to.
  there.files.files[kPicked] = written;
  Json summary = there.app.ok("import_from_file", {{"ruta", kPicked}, {"password", nullptr}, {"modo", "fusionar"}});
  EXPECT_EQ(summary["tareas"], 1);
  EXPECT_EQ(testkit::task_texts(there.app).count("Exportada"), 1u);
}

TEST(PickedFile, SealedExportOpensOnlyWithItsPassword) {
  PickingDevice here;
  PickingDevice there;
  here.app.ok("add_task", {{"text", "Sellada"}});
  here.app.ok("export_to_file", {{"ruta", kPicked}, {"password", "clave"}});
  const std::string written = here.files.files.at(kPicked);
  // The task's text must not show in the sealed document, or the password would protect nothing.
  EXPECT_EQ(written.find("Sellada"), std::string::npos);
  EXPECT_TRUE(is_sealed_backup_text(written));

  there.files.files[kPicked] = written;
  // The check is given no password and still accepts the envelope; the password matters only on
  // import, where a missing one and a wrong one get different errors.
  EXPECT_EQ(there.app.ok("check_import_file", {{"ruta", kPicked}}), Json());
  EXPECT_EQ(there.app.err("import_from_file", {{"ruta", kPicked}, {"modo", "fusionar"}}), kPasswordRequiredText);
  EXPECT_EQ(there.app.err("import_from_file", {{"ruta", kPicked}, {"password", "otra"}, {"modo", "fusionar"}}),
            kWrongPasswordText);
  there.app.ok("import_from_file", {{"ruta", kPicked}, {"password", "clave"}, {"modo", "fusionar"}});
  EXPECT_EQ(testkit::task_texts(there.app).count("Sellada"), 1u);
}

TEST(PickedFile, ReadBackEmptyIsWrittenOnceMoreThenReported) {
  PickingDevice here;
  here.files.empty_reads = 1;
  // Write, empty read-back, second write, full read-back: the command succeeds with two writes.
  EXPECT_EQ(here.app.ok("export_to_file", {{"ruta", kPicked}}), Json());
  EXPECT_EQ(here.files.writes, 2);

  // The first export used up its empty read, so only the write count needs resetting. Now both
  // read-backs are empty, and the count of two shows that no third write is tried.
  here.files.writes = 0;
  here.files.empty_reads = 2;
  EXPECT_EQ(here.app.err("export_to_file", {{"ruta", kPicked}}), kExportCameOutEmptyText);
  EXPECT_EQ(here.files.writes, 2);
}

// What failed is told in the user's words, the database's detail after them.
TEST(PickedFile, AnExportWhoseDataCannotBeReadWritesNothing) {
  PickingDevice here;
  // A missing table makes reading the data fail while the picked path itself stays usable.
  ASSERT_TRUE(here.app.db().execute_batch("DROP TABLE tombstones").ok());
  EXPECT_EQ(here.app.err("export_to_file", {{"ruta", kPicked}}),
            std::string(kExportNotReadText) + ": no such table: tombstones");
  // No write at all means the data is gathered before the file is touched, so a failed export
  // cannot overwrite a backup already there.
  EXPECT_EQ(here.files.writes, 0);
}

TEST(PickedFile, OnlyPickedFilesAreWrittenOrRead) {
  PickingDevice here;
  const std::string elsewhere = "/home/u/.bashrc";
  // The file exists but is not picked, so the errors below come from the scope and not from a
  // missing file.
  here.files.files[elsewhere] = "{\"tasks\": []}";
  EXPECT_EQ(here.app.err("export_to_file", {{"ruta", elsewhere}}), "forbidden path: " + elsewhere);
  EXPECT_EQ(here.app.err("check_import_file", {{"ruta", elsewhere}}), "forbidden path: " + elsewhere);
  EXPECT_EQ(here.app.err("import_from_file", {{"ruta", elsewhere}, {"modo", "reemplazar"}}),
            "forbidden path: " + elsewhere);
  EXPECT_EQ(here.files.files.at(elsewhere), "{\"tasks\": []}");

  // A caller without dialogs reaches no file at all.
  here.app.use_picked_files(nullptr);
  EXPECT_NE(here.app.err("export_to_file", {{"ruta", kPicked}}).find("export_to_file"), std::string::npos);
  // Nothing was exported to the picked path earlier in this test, so an entry here could only come
  // from the call made without files.
  EXPECT_TRUE(here.files.files.find(kPicked) == here.files.files.end());
}

TEST(PickedFile, ChoosingAFileThatIsNoBackupIsRefusedAtOnce) {
  PickingDevice here;
  here.app.ok("add_task", {{"text", "local"}});
  here.app.ok("export_to_file", {{"ruta", kPicked}});
  const std::string whole = here.files.files.at(kPicked);
  const struct {
    const char* what;
    std::string text;
    std::string answer;  // empty: accepted
  } cases[] = {
      {"a backup", whole, ""},
      {"a truncated backup", whole.substr(0, whole.size() / 2), kNotJsonText},
      {"an empty file", "", kNotJsonText},
      {"not JSON", "tareas: 3", kNotJsonText},
      {"another app's JSON", "{\"notes\": []}", kNotBackupText},
      {"a damaged envelope", "{\"encrypted\": true, \"salt\": 5}", ""},  // its password is asked for on import
  };
  for (const auto& c : cases) {
    here.files.files[kPicked] = c.text;
    Answer answer = here.app.call("check_import_file", {{"ruta", kPicked}});
    EXPECT_EQ(answer.ok, c.answer.empty()) << c.what << ": " << answer.json;
    if (!answer.ok) {
      // A failed call carries its message as a JSON string, so it is parsed before being compared
      // with the plain text.
      EXPECT_EQ(Json::parse(answer.json), c.answer) << c.what;
    }
  }
  // The path stays picked, so the answer is the missing-file error and not the forbidden one.
  here.files.files.erase(kPicked);
  EXPECT_EQ(here.app.err("check_import_file", {{"ruta", kPicked}}),
            std::string(kPickedFileNotReadText) + ": No such file or directory");
  // Checking never imports: after all the cases, the accepted whole backup included, only the
  // local task remains.
  EXPECT_EQ(testkit::task_texts(here.app), std::set<std::string>{"local"});
}

// The mode is matched with its case, so a capital F is enough to refuse it. Zero reads shows that
// this comes before any file access.
TEST(PickedFile, AMistypedModeIsRefusedBeforeTheFileIsRead) {
  PickingDevice here;
  here.files.files[kPicked] = "{\"tasks\": []}";
  EXPECT_EQ(here.app.err("import_from_file", {{"ruta", kPicked}, {"modo", "Fusionar"}}), kModoInvalidoText);
  EXPECT_EQ(here.files.reads, 0);
}
