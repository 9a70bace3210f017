// Folder synchronisation through the command table: devices with data
// folders of their own meet in one shared folder. Covers convergence, peers
// sealed with another password, a clock that runs ahead, the folder rule, a
// crash while the own file is written, and the merge loop's failure rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>

#include "core/sentences.h"
#include "envelope.h"
#include "files/other_writer.h"
#include "merge_test_util.h"
#include "row_merge.h"
#include "testkit/testkit.h"
#include "transfer/document.h"
#include "transfer/folder_sync.h"
#include "transfer/local_backups.h"
#include "transfer/sync_files.h"

using namespace nuvel;
using testkit::read_file;
using testkit::task_texts;
using namespace nuvel::transfer;
using nuvel::testkit::query_value;

namespace {

namespace fs = std::filesystem;

class SharedFolder {
 public:
  fs::path path() const { return dir_.path() / "compartida"; }
  const fs::path& parent() const { return dir_.path(); }

 private:
  testkit::TempDir dir_;
};

Json sync_args(const fs::path& folder, const std::string& password, bool automatico) {
  return {{"carpeta", folder.string()}, {"password", password}, {"automatico", automatico}};
}

Json sync_folder(testkit::Backend& app, const SharedFolder& shared, const std::string& password = "",
                 bool automatico = false) {
  return app.ok("sincronizar_carpeta", sync_args(shared.path(), password, automatico));
}

// The data every device should agree on: their own settings left out.
Json shared_data(testkit::Backend& app) {
  Json data = transfer::testing::canonical(app.db());
  for (auto it = data["settings"].begin(); it != data["settings"].end();)
    it = is_local_only_setting(it.key()) ? data["settings"].erase(it) : std::next(it);
  return data;
}

std::int64_t task_id(testkit::Backend& app, const std::string& text) {
  for (const Json& task : app.ok("list_tasks"))
    if (task["text"] == text) return task["id"];
  ADD_FAILURE() << "no task " << text;
  return 0;
}

std::size_t backups_labelled(testkit::Backend& app, std::string_view label) {
  std::size_t n = 0;
  for (const Json& backup : app.ok("listar_respaldos_locales")) n += backup["etiqueta"] == label;
  return n;
}

void rounds(const std::vector<testkit::Backend*>& devices, const SharedFolder& shared) {
  // Twice round: the first device only sees the others' files the second time.
  for (int round = 0; round < 2; ++round)
    for (testkit::Backend* device : devices) sync_folder(*device, shared);
}

}  // namespace

TEST(FolderSync, ThreeDevicesConvergeOnEditsDeletionsAndGamification) {
  SharedFolder shared;
  testkit::Backend a, b, c;
  a.ok("add_task", {{"text", "escribir informe"}});
  a.ok("add_task", {{"text", "llamar"}});
  b.ok("add_routine", {{"nombre", "correr"},
                       {"hora", "07:00"},
                       {"dias", "1010000"},
                       {"avisoMinAntes", 10},
                       {"fecha", ""},
                       {"cadaMeses", 0},
                       {"cadaDias", 0},
                       {"soloHabiles", false}});
  c.ok("add_note", {{"text", "buen día"}});
  std::int64_t earned = 0;
  earned += a.ok("award", {{"kind", "task"}, {"detail", "alta"}})["delta"].get<std::int64_t>();
  earned += b.ok("award", {{"kind", "event"}})["delta"].get<std::int64_t>();
  earned += c.ok("award", {{"kind", "note"}})["delta"].get<std::int64_t>();
  rounds({&a, &b, &c}, shared);
  EXPECT_EQ(shared_data(a), shared_data(b));
  EXPECT_EQ(shared_data(b), shared_data(c));
  EXPECT_EQ(task_texts(c), (std::set<std::string>{"escribir informe", "llamar"}));

  // Each device changes what another one made, and earns more on its own.
  b.ok("update_task", {{"id", task_id(b, "escribir informe")},
                       {"text", "escribir el informe"},
                       {"esfuerzo", "alta"},
                       {"duracionEst", 60}});
  // Change times have whole seconds: the edit comes a second after the copy it changes.
  ASSERT_TRUE(b.db()
                  .execute("UPDATE tasks SET updated_at = datetime('now', '+1 second') "
                           "WHERE text = 'escribir el informe'")
                  .ok());
  c.ok("delete_task", {{"id", task_id(c, "llamar")}});
  earned += a.ok("award", {{"kind", "session"}, {"detail", "25"}})["delta"].get<std::int64_t>();
  earned += b.ok("unlock_logro", {{"id", "madrugador"}})["delta"].get<std::int64_t>();
  rounds({&a, &b, &c}, shared);

  const Json data = shared_data(a);
  EXPECT_EQ(data, shared_data(b));
  EXPECT_EQ(data, shared_data(c));
  EXPECT_EQ(task_texts(a), std::set<std::string>{"escribir el informe"});
  EXPECT_EQ(data["routines"].size(), 1u);
  EXPECT_EQ(data["journal"].size(), 1u);
  const Json progress = a.ok("get_gamification");
  EXPECT_EQ(progress, b.ok("get_gamification"));
  EXPECT_EQ(progress, c.ok("get_gamification"));
  EXPECT_EQ(progress["xp"], earned);
  EXPECT_EQ(progress["c_task"], 1);
  EXPECT_EQ(progress["c_event"], 1);
  EXPECT_EQ(progress["c_note"], 1);
  EXPECT_EQ(progress["c_session"], 1);
  EXPECT_NE(std::find(progress["logros"].begin(), progress["logros"].end(), "madrugador"), progress["logros"].end());
  // Each device's own file stays, nobody else's is touched.
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(shared.path())) files.insert(entry.path().filename().string());
  EXPECT_EQ(files,
            (std::set<std::string>{own_sync_file_name(a.state().device_id), own_sync_file_name(b.state().device_id),
                                   own_sync_file_name(c.state().device_id)}));
}

// Two devices that edit one task within the same second agree on one of the
// two edits, whichever syncs first.
TEST(FolderSync, EditsWithinOneSecondAgreeOnOneVersion) {
  SharedFolder shared;
  testkit::Backend a, b;
  a.ok("add_task", {{"text", "informe"}});
  rounds({&a, &b}, shared);
  const Json second = query_value(a.db(), "SELECT datetime('now', '+1 minute')");
  for (auto [device, text] : {std::pair{&a, "informe de A"}, std::pair{&b, "informe de B"}})
    ASSERT_TRUE(
        device->db()
            .execute("UPDATE tasks SET text = ?1, updated_at = ?2", std::string(text), second.get<std::string>())
            .ok());
  for (int round = 0; round < 3; ++round) rounds({&a, &b}, shared);
  EXPECT_EQ(task_texts(a), task_texts(b));
  EXPECT_EQ(task_texts(a), std::set<std::string>{"informe de B"});  // the greater row
}

// A cell that its column cannot hold, in a peer's file, is no reason to
// store it: every list over its table would fail on this device and on every
// device that syncs after it. The row is left out and counted; the rest of
// the file merges.
TEST(FolderSync, ARowItsColumnsCannotHoldIsLeftOutAndCounted) {
  const Json time = "2026-01-05 10:00:00";
  const std::vector<std::pair<std::string, Json>> cases = {
      {"tasks", {{"uuid", "p1"}, {"text", "poison"}, {"done", "yes"}, {"updated_at", time}}},
      {"tasks", {{"uuid", "p1"}, {"text", "poison"}, {"done", 1e30}, {"updated_at", time}}},
      {"tasks", {{"uuid", "p1"}, {"text", "poison"}, {"duracion_est", 2.5}, {"updated_at", time}}},
      {"focus_sessions", {{"uuid", "s1"}, {"task_id", 1.5}, {"minutes", 25}, {"task_uuid", "nowhere"}}},
      {"focus_sessions", {{"uuid", "s1"}, {"task_id", 1}, {"minutes", 1.5}, {"task_uuid", "fine"}}},
  };
  for (const auto& [table, row] : cases) {
    SCOPED_TRACE(row.dump());
    SharedFolder shared;
    fs::create_directories(shared.path());
    Json doc = {{"version", 3},
                {"tasks", {{{"uuid", "fine"}, {"text", "fine"}, {"done", 1}, {"updated_at", time}}}},
                {"focus_sessions", {{{"uuid", "s0"}, {"task_id", 1}, {"minutes", 5}, {"task_uuid", "fine"}}}}};
    doc[table].push_back(row);
    std::ofstream(shared.path() / "nuvel-sync-peer.nuvel_bk") << doc.dump();

    testkit::Backend a, later;
    const Json r = sync_folder(a, shared);
    EXPECT_EQ(r.value("filas_invalidas", 0), 1);
    EXPECT_EQ(r["tareas"], 1);
    EXPECT_EQ(r["sesiones"], 1);
    EXPECT_EQ(task_texts(a), std::set<std::string>{"fine"});
    EXPECT_EQ(a.ok("list_activity").size(), 2u);  // the finished task and its session

    // A device that syncs later meets the same file and this device's.
    sync_folder(later, shared);
    EXPECT_EQ(task_texts(later), std::set<std::string>{"fine"});
    EXPECT_EQ(later.ok("list_activity").size(), 2u);
  }
}

TEST(FolderSync, PeersSealedWithAnotherPasswordAreLeftOut) {
  SharedFolder shared;
  testkit::Backend a, other, friendly;
  other.ok("add_task", {{"text", "de otra clave"}});
  sync_folder(other, shared, "otra");
  EXPECT_EQ(read_file(shared.path() / own_sync_file_name(other.state().device_id)).find("\"tasks\""),
            std::string::npos);  // sealed

  // Only unreadable peers: the answer says so, and nothing is merged or backed up.
  EXPECT_EQ(a.err("sincronizar_carpeta", sync_args(shared.path(), "clave", true)), "CONTRASEÑA_INCORRECTA");
  EXPECT_EQ(backups_labelled(a, kLabelPreFusion), 0u);
  EXPECT_TRUE(task_texts(a).empty());

  // One readable peer is enough: the other is left out, and counted.
  friendly.ok("add_task", {{"text", "de la misma clave"}});
  sync_folder(friendly, shared, "clave");
  const Json r = a.ok("sincronizar_carpeta", sync_args(shared.path(), "clave", true));
  EXPECT_EQ(r["tareas"], 1);
  EXPECT_EQ(r["ilegibles"], 1);
  EXPECT_EQ(task_texts(a), std::set<std::string>{"de la misma clave"});
  EXPECT_EQ(backups_labelled(a, kLabelPreFusion), 1u);

  // Without a password every sealed peer needs one: an empty result that
  // counts the two left out, and the own file is written plain.
  EXPECT_EQ(a.call("sincronizar_carpeta", sync_args(shared.path(), "", false)).json,
            R"({"modo":"fusionar","tareas":0,"eventos":0,"horarios":0,"notas":0,"ajustes":0,"sesiones":0,)"
            R"("borradas":0,"total":0,"reloj_sospechoso":false,"omitidos_reloj":0,"ilegibles":2,"filas_invalidas":0})");
  EXPECT_NE(read_file(shared.path() / own_sync_file_name(a.state().device_id)).find("\"tasks\""), std::string::npos);
}

TEST(FolderSync, ClockAheadIsHeldBackInAutomaticModeOnly) {
  SharedFolder shared;
  testkit::Backend a, ahead, punctual;
  ahead.ok("add_task", {{"text", "del futuro"}});
  ASSERT_TRUE(ahead.db().execute("UPDATE tasks SET updated_at = datetime('now', '+49 hours')").ok());
  sync_folder(ahead, shared);
  punctual.ok("add_task", {{"text", "a tiempo"}});
  sync_folder(punctual, shared);

  Json r = a.ok("sincronizar_carpeta", sync_args(shared.path(), "", true));
  EXPECT_EQ(r["omitidos_reloj"], 1);
  EXPECT_EQ(r["tareas"], 1);
  EXPECT_FALSE(r["reloj_sospechoso"]);
  EXPECT_EQ(task_texts(a), std::set<std::string>{"a tiempo"});
  EXPECT_EQ(backups_labelled(a, kLabelPreFusion), 1u);

  r = a.ok("sincronizar_carpeta", sync_args(shared.path(), "", false));
  EXPECT_EQ(r["omitidos_reloj"], 0);
  EXPECT_TRUE(r["reloj_sospechoso"]);
  EXPECT_EQ(task_texts(a), (std::set<std::string>{"a tiempo", "del futuro"}));
  EXPECT_EQ(backups_labelled(a, kLabelPreFusion), 1u);  // a manual run writes none
}

// Each failure says, in one of the program's own sentences, what could not
// be done, with the file system's words after it at most.
TEST(FolderSync, CreatesTheFolderOnlyBesideAnExistingParentAndSaysWhatFailed) {
  SharedFolder shared;
  testkit::Backend a;
  const fs::path unmounted = shared.parent() / "sin-montar" / "nuvel";
  EXPECT_EQ(a.err("sincronizar_carpeta", sync_args(unmounted, "", false)),
            std::string(kSyncFolderCreateText) + ": No such file or directory");
  EXPECT_FALSE(fs::exists(unmounted.parent_path()));

  sync_folder(a, shared);
  const fs::path own = shared.path() / own_sync_file_name(a.state().device_id);
  EXPECT_TRUE(fs::is_regular_file(own));

  std::ofstream(shared.parent() / "archivo") << "x";
  EXPECT_EQ(a.err("sincronizar_carpeta", sync_args(shared.parent() / "archivo", "", false)), kSyncPathNotFolderText);

  // The own file's name taken by a folder: the rename over it fails.
  fs::remove(own);
  fs::create_directory(own);
  const std::string unwritten = a.err("sincronizar_carpeta", sync_args(shared.path(), "", false));
  EXPECT_EQ(unwritten.rfind(std::string(kSyncFileWriteText) + ": ", 0), 0u) << unwritten;
  EXPECT_GT(unwritten.size(), std::string(kSyncFileWriteText).size() + 2) << "the system's detail follows";
}

// A relative folder would be taken from wherever the program was started.
TEST(FolderSync, OnlyAnAbsoluteFolderIsAccepted) {
  testkit::Backend a;
  testkit::TempDir elsewhere;
  const fs::path started_in = fs::current_path();
  fs::current_path(elsewhere.path());
  for (const char* carpeta : {"NaN", "~", "CON", "", "compartida/sub", "./compartida"})
    EXPECT_EQ(a.err("sincronizar_carpeta", {{"carpeta", carpeta}, {"password", ""}, {"automatico", true}}),
              "Carpeta inválida (debe ser una ruta absoluta).")
        << carpeta;
  fs::current_path(started_in);
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

// Only regular files are read, and a link is not followed: a FIFO named like
// a sync file would otherwise hold the sync (and the database) for ever.
TEST(FolderSync, OnlyRegularFilesOfTheFolderAreRead) {
  SharedFolder shared;
  testkit::Backend a, b, c;
  b.ok("add_task", {{"text", "de B"}});
  sync_folder(b, shared);
  c.ok("add_task", {{"text", "por enlace"}});
  const fs::path outside = shared.parent() / "fuera.nuvel_bk";
  std::ofstream(outside) << c.ok("export_data").get<std::string>();
  fs::create_symlink(outside, shared.path() / "nuvel-sync-enlace.nuvel_bk");
  const fs::path fifo = shared.path() / "nuvel-sync-fifo.nuvel_bk";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(shared.path() / "nuvel-sync-carpeta.nuvel_bk");

  auto synced = std::async(std::launch::async,
                           [&] { return a.call("sincronizar_carpeta", sync_args(shared.path(), "", false)); });
  if (synced.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Let a reader stuck on the FIFO go, so the test can end.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    synced.wait();
    FAIL() << "the sync waited on the FIFO";
  }
  const Answer answer = synced.get();
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(parse_json(answer.json).value()["tareas"], 1);
  // The link, the FIFO and the folder were not read, and the result says so.
  EXPECT_EQ(parse_json(answer.json).value()["ilegibles"], 3);
  EXPECT_EQ(task_texts(a), std::set<std::string>{"de B"});
}

// Every other device's file that is left out is counted, whether it could
// not be read or did not open as a document, so a result of no changes does
// not hide it. Each case lies beside one good peer file.
TEST(FolderSync, EveryFileLeftOutIsCounted) {
  testkit::Backend peer;
  peer.ok("add_task", {{"text", "del par"}});
  const std::string plain = peer.ok("export_data").get<std::string>();
  const std::string other_seal = seal_backup_document(plain, "otra clave").value();
  using Lay = std::function<void(const fs::path&)>;
  auto text = [](std::string content) -> Lay {
    return [content](const fs::path& file) { std::ofstream(file, std::ios::binary) << content; };
  };
  const std::vector<std::pair<std::string, Lay>> cases = {
      {"empty", text("")},
      {"truncated", text(plain.substr(0, plain.size() / 2))},
      {"not JSON", text("esto no es un respaldo")},
      {"not UTF-8", text("{\"tasks\xff\":[]}")},
      {"JSON but no backup", text("{}")},
      {"sealed with another password", text(other_seal)},
      {"a damaged seal", text(R"({"encrypted": true, "salt": "??", "nonce": "", "ciphertext": ""})")},
      {"too large",
       [](const fs::path& file) {
         // Sparse: its size alone must turn it away, before a byte is read.
         std::ofstream(file) << "{";
         fs::resize_file(file, kLargestDocumentFile + 1);
       }},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
      {"a name that is not UTF-8",
       [plain](const fs::path& file) {
         std::ofstream(file.parent_path() / "nuvel-sync-\xe9.nuvel_bk", std::ios::binary) << plain;
       }},
  };
  for (const auto& [name, lay] : cases) {
    SCOPED_TRACE(name);
    SharedFolder shared;
    testkit::Backend a;
    sync_folder(peer, shared);
    lay(shared.path() / "nuvel-sync-malo.nuvel_bk");
    const Json result = sync_folder(a, shared, "clave");
    EXPECT_EQ(result["tareas"], 1);
    EXPECT_EQ(result["ilegibles"], 1);
  }
}

// Nothing that opens: the files are still counted, in the empty result. A
// name that is not UTF-8 counts only when it is named like a sync file.
TEST(FolderSync, FilesThatDoNotOpenAreCountedAlsoWhenNoneDoes) {
  SharedFolder shared;
  testkit::Backend a;
  fs::create_directory(shared.path());
  std::ofstream(shared.path() / "nuvel-sync-vacio.nuvel_bk");
  std::ofstream(shared.path() / "nuvel-sync-texto.nuvel_bk") << "esto no es un respaldo";
  std::ofstream(shared.path() / "nuvel-sync-\xff\xfe.nuvel_bk");
  std::ofstream(shared.path() / "nuvel-sync-\xff.nuvel_bk.txt");
  std::ofstream(shared.path() / "NUVEL-SYNC-\xff.nuvel_bk");
  const Json result = sync_folder(a, shared);
  EXPECT_EQ(result["total"], 0);
  EXPECT_EQ(result["ilegibles"], 3);
}

TEST(FolderSync, ForeignFilesAreEveryOtherSyncName) {
  const std::string own = "nuvel-sync-aaa.nuvel_bk";
  const std::vector<std::pair<std::string, bool>> cases = {
      {"nuvel-sync-bbb.nuvel_bk", true},
      {"nuvel-sync-.nuvel_bk", true},
      {"nuvel-sync-AAA.nuvel_bk", true},
      {"nuvel-sync-con espacio é.nuvel_bk", true},
      {own, false},
      {"NUVEL-SYNC-bbb.nuvel_bk", false},
      {"nuvel-sync-bbb.nuvel_bk.tmp", false},
      {".nuvel-sync-bbb.nuvel_bk.12-0.tmp", false},
      {"nuvel-sync.nuvel_bk", false},
      {"nuvel-respaldo-20260101-000000-diario.nuvel_bk", false},
  };
  for (const auto& [entry, foreign] : cases) EXPECT_EQ(is_foreign_sync_file(own, entry), foreign) << entry;
}

TEST(FolderSync, ACrashWhileWritingLeavesThePreviousFile) {
  SharedFolder shared;
  testkit::Backend a, b;
  a.ok("add_task", {{"text", "primera"}});
  sync_folder(a, shared);
  const fs::path own = shared.path() / own_sync_file_name(a.state().device_id);
  const std::string before = read_file(own);
  for (int i = 0; i < 200; ++i) a.ok("add_task", {{"text", "tarea " + std::string(200, 'x') + std::to_string(i)}});

  // The child may write files no larger than the previous one: the new text
  // outgrows it halfway, which kills the child, or, with the signal ignored,
  // fails the write.
  for (bool killed : {true, false}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{before.size() + 1024, before.size() + 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
      // The body itself: the command runs on the runtime's threads, which a
      // forked child does not have.
      const auto answer = sincronizar_carpeta(a.state(), shared.path().string(), "", false);
      _exit(!answer && answer.error().text() == std::string(kSyncFileWriteText) + ": File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (killed) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(read_file(own), before);
    // The killed write left its temporary file, under a name no peer reads;
    // this device's next sync (here the failing one) cleared it away.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(shared.path())) left.insert(entry.path().filename().string());
    ASSERT_EQ(left.size(), killed ? 2u : 1u);
    EXPECT_EQ(left.begin()->front(), killed ? '.' : 'n');
  }

  EXPECT_EQ(sync_folder(b, shared)["tareas"], 1);
  EXPECT_EQ(task_texts(b), std::set<std::string>{"primera"});
}

// In a shared folder only this device's own leftovers go, and only those of
// a write that has ended: another device's, and a second process of this
// device syncing at this moment, keep theirs.
TEST(FolderSync, ASyncRemovesOnlyWhatThisDevicesEndedWritesLeft) {
  SharedFolder shared;
  testkit::Backend a;
  sync_folder(a, shared);
  const std::string own = own_sync_file_name(a.state().device_id);
  const std::string ended = std::to_string(testkit::ended_process());
  const std::string killed = "." + own + "." + ended + "-0.tmp";
  const std::string other_device = ".nuvel-sync-otro.nuvel_bk." + ended + "-0.tmp";
  std::ofstream(shared.path() / killed) << "half";
  std::ofstream(shared.path() / other_device) << "half";
  testkit::WriterInAnotherProcess live(shared.path() / own);
  ASSERT_TRUE(live.ready());
  auto hidden = [&shared] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(shared.path()))
      if (entry.path().filename().string().front() == '.') names.insert(entry.path().filename().string());
    return names;
  };
  std::set<std::string> expected = hidden();
  ASSERT_EQ(expected.size(), 3u);
  expected.erase(killed);
  sync_folder(a, shared);
  EXPECT_EQ(hidden(), expected);
}

TEST(SyncFileMerge, FirstFailureEndsTheCallAndEarlierMergesStay) {
  testkit::Backend a;
  auto doc = [](const std::string& uuid, Json extra) {
    Json task = {{"uuid", uuid}, {"text", uuid}, {"updated_at", "2026-01-01 00:00:00"}};
    task.update(extra);
    return Json{{"tasks", {task}}, {"version", 3}}.dump();
  };
  const std::vector<std::string> texts = {"not a document", doc("uno", Json::object()),
                                          doc("uno", {{"updated_at", "2026-01-02 00:00:00"}, {"columna_nueva", 1}}),
                                          doc("tres", Json::object())};
  auto r = merge_sync_file(a.db(), texts, "", a.state().backups_dir, false);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("columna_nueva"), std::string::npos) << r.error().text();
  EXPECT_EQ(task_texts(a), std::set<std::string>{"uno"});

  r = merge_sync_file(a.db(), {}, "", a.state().backups_dir, true);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->modo, "fusionar");
  EXPECT_EQ(backups_labelled(a, kLabelPreFusion), 0u);  // nothing to merge, nothing backed up
}
