// Local backups: their names, the list, keeping five per label, sealing with
// the stored password, restoring through the command table, the daily step,
// and the copy that a replacing import keeps first.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "core/sentences.h"
#include "credentials/memory_store.h"
#include "files/other_writer.h"
#include "testkit/testkit.h"
#include "transfer/local_backups.h"

using namespace nuvel;
using testkit::task_texts;
using namespace nuvel::transfer;
using nuvel::testkit::query_value;

namespace {

namespace fs = std::filesystem;

void put_file(const fs::path& file, const std::string& text = "{}") { std::ofstream(file, std::ios::binary) << text; }

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::set<std::string> labelled(const fs::path& folder, std::string_view label) {
  std::set<std::string> names;
  for (const std::string& name : names_in(folder))
    if (auto backup = parse_backup_file_name(name); backup && backup->etiqueta == label) names.insert(name);
  return names;
}

std::string backup_name(const std::string& stamp, const std::string& label) {
  return "nuvel-respaldo-" + stamp + "-" + label + ".nuvel_bk";
}

void add_task(testkit::Backend& app, const std::string& text) { app.ok("add_task", {{"text", text}}); }

// Each test starts from an empty backups folder (start-up wrote its daily
// backup there) and a credential store of its own.
class LocalBackups : public ::testing::Test {
 protected:
  void SetUp() override {
    credentials::use_credential_store(store);
    fs::remove_all(folder());
  }
  void TearDown() override { credentials::use_credential_store(nullptr); }
  fs::path folder() { return app.state().backups_dir; }

  std::shared_ptr<credentials::MemoryCredentialStore> store = std::make_shared<credentials::MemoryCredentialStore>();
  testkit::Backend app;
};

}  // namespace

TEST(BackupNames, ParseOnlyTheWrittenForm) {
  struct Case {
    std::string name;
    std::optional<std::string> fecha_iso;  // nothing: not a backup name
    std::string etiqueta;
  };
  const std::vector<Case> cases = {
      {"nuvel-respaldo-20260310-081502-diario.nuvel_bk", "2026-03-10T08:15:02", "diario"},
      {"nuvel-respaldo-20260310x081502-pre-fusion.nuvel_bk", "2026-03-10T08:15:02", "pre-fusion"},
      {"nuvel-respaldo-99999999-999999-x.nuvel_bk", "9999-99-99T99:99:99", "x"},
      {"nuvel-respaldo-20260310-081502-.nuvel_bk", std::nullopt, ""},
      {"nuvel-respaldo-2026031-0815020-diario.nuvel_bk", std::nullopt, ""},
      {"nuvel-respaldo-2026031a-081502-diario.nuvel_bk", std::nullopt, ""},
      {"nuvel-respaldo-20260310-081502xdiario.nuvel_bk", std::nullopt, ""},
      {"nuvel-respaldo-20260310\xC3\xA9"
       "081502-diario.nuvel_bk",
       std::nullopt, ""},
      {"nuvel-respaldo-20260310-081502-diario.json", std::nullopt, ""},
      {"Nuvel-respaldo-20260310-081502-diario.nuvel_bk", std::nullopt, ""},
      {"nuvel-respaldo-zzz.txt", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_backup_file_name(c.name);
    ASSERT_EQ(parsed.has_value(), c.fecha_iso.has_value()) << c.name;
    if (!parsed) continue;
    EXPECT_EQ(parsed->archivo, c.name);
    EXPECT_EQ(parsed->fecha_iso, *c.fecha_iso) << c.name;
    EXPECT_EQ(parsed->etiqueta, c.etiqueta) << c.name;
  }
}

TEST_F(LocalBackups, ListIsNewestFirstAndHoldsOnlyBackupNames) {
  EXPECT_EQ(app.ok("listar_respaldos_locales"), Json::array());  // no folder yet

  fs::create_directories(folder());
  for (const char* name :
       {"nuvel-respaldo-20260102-090000-diario.nuvel_bk", "nuvel-respaldo-20260102-090000-pre-fusion.nuvel_bk",
        "nuvel-respaldo-20260101-235959-diario.nuvel_bk", "nuvel-respaldo-zzz.txt",
        "nuvel-respaldo-20260103-000000-.nuvel_bk", "nuvel-sync-abc.nuvel_bk"})
    put_file(folder() / name);
  EXPECT_EQ(app.call("listar_respaldos_locales").json,
            R"([{"archivo":"nuvel-respaldo-20260102-090000-pre-fusion.nuvel_bk",)"
            R"("fecha_iso":"2026-01-02T09:00:00","etiqueta":"pre-fusion"},)"
            R"({"archivo":"nuvel-respaldo-20260102-090000-diario.nuvel_bk",)"
            R"("fecha_iso":"2026-01-02T09:00:00","etiqueta":"diario"},)"
            R"({"archivo":"nuvel-respaldo-20260101-235959-diario.nuvel_bk",)"
            R"("fecha_iso":"2026-01-01T23:59:59","etiqueta":"diario"}])");
}

TEST_F(LocalBackups, KeepsTheFiveNewestOfTheLabelWritten) {
  fs::create_directories(folder());
  for (int day = 1; day <= 6; ++day)
    put_file(folder() / backup_name("2026010" + std::to_string(day) + "-080000", "diario"));
  for (int hour = 1; hour <= 5; ++hour)
    put_file(folder() / backup_name("20260106-0" + std::to_string(hour) + "0000", "pre-fusion"));
  // Not regular backup files: never removed, never counted.
  fs::create_directory(folder() / backup_name("20200101-000000", "diario"));
  put_file(folder() / "nuvel-respaldo-zzz.txt");
  put_file(folder() / backup_name("20200101-000000", "mio"));

  ASSERT_TRUE(write_backup_file(app.db(), folder(), kLabelDiario).ok());
  const auto diario = labelled(folder(), kLabelDiario);
  EXPECT_EQ(diario.size(), 6u);  // five files and the folder
  EXPECT_FALSE(diario.count(backup_name("20260101-080000", "diario")));
  EXPECT_FALSE(diario.count(backup_name("20260102-080000", "diario")));
  EXPECT_TRUE(diario.count(backup_name("20260103-080000", "diario")));
  EXPECT_TRUE(fs::is_directory(folder() / backup_name("20200101-000000", "diario")));
  EXPECT_EQ(labelled(folder(), kLabelPreFusion).size(), 5u);

  // Automatic merges write "pre-fusion" often; they only push out their own.
  ASSERT_TRUE(write_backup_file(app.db(), folder(), kLabelPreFusion).ok());
  const auto pre_fusion = labelled(folder(), kLabelPreFusion);
  EXPECT_EQ(pre_fusion.size(), 5u);
  EXPECT_FALSE(pre_fusion.count(backup_name("20260106-010000", "pre-fusion")));
  EXPECT_EQ(labelled(folder(), kLabelDiario), diario);
  EXPECT_TRUE(fs::exists(folder() / "nuvel-respaldo-zzz.txt"));
  EXPECT_TRUE(fs::exists(folder() / backup_name("20200101-000000", "mio")));
  // Nothing but finished backups is left behind.
  for (const std::string& name : names_in(folder())) EXPECT_NE(name[0], '.') << name;
}

// A clock that once ran ahead leaves backups named after a later date.
TEST_F(LocalBackups, TheBackupJustWrittenIsNeverPruned) {
  fs::create_directories(folder());
  for (int day = 1; day <= 5; ++day)
    put_file(folder() / backup_name("2099010" + std::to_string(day) + "-080000", "diario"));
  ASSERT_TRUE(write_backup_file(app.db(), folder(), kLabelDiario).ok());
  const auto diario = labelled(folder(), kLabelDiario);
  EXPECT_EQ(diario.size(), 5u);
  EXPECT_FALSE(diario.count(backup_name("20990101-080000", "diario")));
  const auto written = std::count_if(diario.begin(), diario.end(),
                                     [](const std::string& name) { return name.rfind("nuvel-respaldo-2099", 0) != 0; });
  EXPECT_EQ(written, 1);
}

// A write killed half-way leaves its hidden temporary file; the next write
// clears ours away, and nothing else.
TEST_F(LocalBackups, AWriteClearsTheTemporaryFilesThatAKilledOneLeft) {
  fs::create_directories(folder());
  const std::string ended = std::to_string(testkit::ended_process());
  const std::vector<std::string> stale = {".nuvel-respaldo-20260101-080000-diario.nuvel_bk." + ended + "-0.tmp",
                                          ".nuvel-respaldo-20260102-080000-pre-fusion.nuvel_bk." + ended + "-3.tmp"};
  const std::vector<std::string> others = {".nuvel-respaldo-notas.txt", ".otro.nuvel_bk." + ended + "-0.tmp",
                                           "nuvel-respaldo-20260101-080000-x.nuvel_bk." + ended + "-0.tmp",
                                           ".nuvel-sync-a.nuvel_bk." + ended + "-0.tmp"};
  for (const auto& name : stale) put_file(folder() / name);
  for (const auto& name : others) put_file(folder() / name);
  fs::create_directory(folder() / ".nuvel-respaldo-carpeta.nuvel_bk.1-0.tmp");
  ASSERT_TRUE(write_backup_file(app.db(), folder(), kLabelDiario).ok());
  const auto names = names_in(folder());
  for (const auto& name : stale) EXPECT_FALSE(names.count(name)) << name;
  for (const auto& name : others) EXPECT_TRUE(names.count(name)) << name;
  EXPECT_TRUE(fs::is_directory(folder() / ".nuvel-respaldo-carpeta.nuvel_bk.1-0.tmp"));
  EXPECT_EQ(labelled(folder(), kLabelDiario).size(), 1u);
}

// The desktop and a dev host on one data folder, or two imports at once,
// write backups side by side: neither removes the other's backup in progress.
TEST_F(LocalBackups, AWriteLeavesAnotherProcesssBackupInProgressAlone) {
  fs::create_directories(folder());
  const std::string other = backup_name("20260101-080000", "pre-fusion");
  testkit::WriterInAnotherProcess writing(folder() / other);
  ASSERT_TRUE(writing.ready());
  auto hidden = [this, &other] {
    std::set<std::string> names;
    for (const std::string& name : names_in(folder()))
      if (name.rfind("." + other + ".", 0) == 0) names.insert(name);
    return names;
  };
  const auto in_progress = hidden();
  ASSERT_EQ(in_progress.size(), 1u);
  ASSERT_TRUE(write_backup_file(app.db(), folder(), kLabelDiario).ok());
  EXPECT_EQ(hidden(), in_progress);

  // Once that process is gone, what it left is a leftover like any other.
  writing.kill();
  ASSERT_TRUE(write_backup_file(app.db(), folder(), kLabelDiario).ok());
  EXPECT_TRUE(hidden().empty());
}

// A replacing import killed while it wrote its copy leaves a temporary of
// megabytes; the next start clears it, also on a day whose backup is made,
// and leaves the backup that another process is writing alone.
TEST_F(LocalBackups, StartUpClearsWhatAKilledBackupLeftAndNoWriteInProgress) {
  fs::create_directories(folder());
  const std::string killed =
      ".nuvel-respaldo-20260101-080000-pre-fusion.nuvel_bk." + std::to_string(testkit::ended_process()) + "-0.tmp";
  put_file(folder() / killed, std::string(4096, 'x'));
  const std::string other = backup_name("20260101-080000", "pre-fusion");
  testkit::WriterInAnotherProcess writing(folder() / other);
  ASSERT_TRUE(writing.ready());
  const auto before = names_in(folder());

  const testkit::Backend started_again(app.data_dir());
  const auto after = names_in(folder());
  EXPECT_FALSE(after.count(killed));
  EXPECT_EQ(after.size(), before.size() - 1);  // the writer's own temporary stays, and no backup was added
}

TEST_F(LocalBackups, SealedWithTheStoredPasswordAndRestoredWithIt) {
  struct Case {
    std::optional<std::string> stored;  // nothing: no password stored
    bool store_fails;
    bool sealed;
  };
  for (const Case& c : {Case{std::nullopt, false, false}, Case{"", false, false}, Case{"clave", true, false},
                        Case{"clave", false, true}}) {
    fs::remove_all(folder());
    if (c.stored)
      app.ok("guardar_password_backup", {{"password", *c.stored}});
    else
      app.ok("borrar_password_backup");
    auto failing = std::make_shared<credentials::MemoryCredentialStore>();
    failing->fail_with("el llavero no responde");
    if (c.store_fails) credentials::use_credential_store(failing);
    const auto written = write_backup_file(app.db(), folder(), kLabelDiario);
    if (c.store_fails) credentials::use_credential_store(store);
    ASSERT_TRUE(written.ok());
    const auto names = names_in(folder());
    ASSERT_EQ(names.size(), 1u);
    std::ifstream in(folder() / *names.begin());
    const Json file = Json::parse(in);
    EXPECT_EQ(file.contains("encrypted"), c.sealed) << c.stored.value_or("(none)") << c.store_fails;
    EXPECT_EQ(file.contains("tasks"), !c.sealed);
  }

  // The folder now holds one sealed backup of an empty task list.
  const std::string archivo = app.ok("listar_respaldos_locales")[0]["archivo"];
  add_task(app, "después");
  EXPECT_EQ(app.err("restaurar_respaldo_local", {{"archivo", archivo}}), "SE_REQUIERE_CONTRASEÑA");
  EXPECT_EQ(app.err("restaurar_respaldo_local", {{"archivo", archivo}, {"password", nullptr}}),
            "SE_REQUIERE_CONTRASEÑA");
  EXPECT_EQ(app.err("restaurar_respaldo_local", {{"archivo", archivo}, {"password", "otra"}}), "CONTRASEÑA_INCORRECTA");
  EXPECT_EQ(task_texts(app), std::set<std::string>{"después"});

  const Json r = app.ok("restaurar_respaldo_local", {{"archivo", archivo}, {"password", "clave"}});
  EXPECT_EQ(r["modo"], "reemplazar");
  EXPECT_TRUE(task_texts(app).empty());
}

TEST_F(LocalBackups, RestoreBringsBackThatStateOfAllData) {
  add_task(app, "antes");
  ASSERT_TRUE(write_backup_file(app.db(), folder(), kLabelDiario).ok());
  add_task(app, "después");
  const std::string archivo = app.ok("listar_respaldos_locales")[0]["archivo"];
  const Json r = app.ok("restaurar_respaldo_local", {{"archivo", archivo}});
  EXPECT_EQ(r["tareas"], 1);
  EXPECT_EQ(task_texts(app), std::set<std::string>{"antes"});
  EXPECT_EQ(names_in(folder()).size(), 1u);  // a restore writes no backup
}

TEST_F(LocalBackups, RestoreRefusesAnyNameThatCouldLeaveTheFolder) {
  // A valid backup one level up, where a path in the name would reach.
  add_task(app, "queda");
  ASSERT_TRUE(write_backup_file(app.db(), app.data_dir(), kLabelDiario).ok());
  const std::string outside = *names_in(app.data_dir()).rbegin();
  fs::create_directories(folder());
  const std::vector<std::string> names = {
      "nuvel-respaldo-/../" + outside,
      "nuvel-respaldo-..nuvel_bk",
      "nuvel-respaldo-a\\b.nuvel_bk",
      std::string("nuvel-respaldo-a\0b.nuvel_bk", 27),
      "nuvel-respaldo-a\nb.nuvel_bk",
      "nuvel-respaldo-a\x7f.nuvel_bk",
      "nuvel-respaldo-a\xC2\x85.nuvel_bk",
      "respaldo.nuvel_bk",
      "nuvel-respaldo-20260101-000000-diario.json",
      "",
  };
  for (const std::string& name : names)
    EXPECT_EQ(app.err("restaurar_respaldo_local", {{"archivo", name}}), "Nombre de respaldo inválido.") << name;
  EXPECT_EQ(task_texts(app), std::set<std::string>{"queda"});

  // What failed first, in the user's words; the file system's detail after it.
  EXPECT_EQ(app.err("restaurar_respaldo_local", {{"archivo", "nuvel-respaldo-20260101-000000-diario.nuvel_bk"}}),
            std::string(kLocalBackupNotReadText) + ": No such file or directory");
  put_file(folder() / "nuvel-respaldo-bad.nuvel_bk", "{\"tasks\": [\"\xff\"]}");
  EXPECT_EQ(app.err("restaurar_respaldo_local", {{"archivo", "nuvel-respaldo-bad.nuvel_bk"}}),
            std::string(kLocalBackupNotReadText) + ": invalid utf-8 sequence of 1 bytes from index 12");
  EXPECT_EQ(task_texts(app), std::set<std::string>{"queda"});
}

TEST_F(LocalBackups, DailyBackupOncePerDayAndAgainAfterAFailure) {
  auto last_day = [&] {
    return query_value(app.db(), "SELECT value FROM settings WHERE key = 'respaldo_local_ultimo_dia'");
  };
  const Json today = query_value(app.db(), "SELECT date('now','localtime')");
  EXPECT_EQ(last_day(), today);  // start-up has already made today's
  daily_local_backup(app.db(), folder());
  EXPECT_FALSE(fs::exists(folder()));

  ASSERT_TRUE(
      app.db().execute("UPDATE settings SET value = '2000-01-01' WHERE key = ?1", kLastDailyBackupSetting).ok());
  put_file(folder());  // a file where the folder belongs: the backup fails
  daily_local_backup(app.db(), folder());
  EXPECT_EQ(last_day(), "2000-01-01");

  fs::remove(folder());
  daily_local_backup(app.db(), folder());
  EXPECT_EQ(labelled(folder(), kLabelDiario).size(), 1u);
  EXPECT_EQ(last_day(), today);
}

TEST_F(LocalBackups, ReplacingImportKeepsACopyToGoBackTo) {
  add_task(app, "mía");
  // A document this small replaces everything.
  const Json r = app.ok("import_data", {{"json", R"({"settings": []})"}, {"modo", "reemplazar"}});
  EXPECT_EQ(r["modo"], "reemplazar");
  EXPECT_TRUE(task_texts(app).empty());
  const Json list = app.ok("listar_respaldos_locales");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["etiqueta"], "pre-fusion");
  app.ok("restaurar_respaldo_local", {{"archivo", list[0]["archivo"]}});
  EXPECT_EQ(task_texts(app), std::set<std::string>{"mía"});

  // A merge keeps every local row, so it needs no copy.
  app.ok("import_data", {{"json", R"({"settings": [], "version": 3})"}, {"modo", "fusionar"}});
  EXPECT_EQ(app.ok("listar_respaldos_locales").size(), 1u);

  // Without the copy the replace does not go ahead.
  fs::remove_all(folder());
  put_file(folder());
  EXPECT_EQ(app.err("import_data", {{"json", R"({"settings": []})"}}),
            std::string(kBackupBeforeReplaceFailedText) + ": Not a directory");
  EXPECT_EQ(task_texts(app), std::set<std::string>{"mía"});
}
