// The import command through the real command table: modes, the version
// check, the reader's errors, the order of failures, and a replace round trip.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/answer.h"
#include "core/sentences.h"
#include "merge_test_util.h"
#include "testkit/testkit.h"
#include "transfer/commands.h"

using namespace nuvel;
using namespace nuvel::transfer;
using nuvel::testkit::query_value;

namespace {

// Builds the smallest document these tests need: one task, whose fixed uuid "imported" lets a
// query find it later, and an empty settings list. A discarded Json as version leaves the key out,
// while a null one is written as null, so both cases can be tried.
Json doc_with_task(const Json& version) {
  // The innermost pairs make the task an object and the braces around it make a list of one.
  // Settings uses Json::array() because bare braces would give null, which is no list.
  Json doc = {{"tasks", {{{"uuid", "imported"}, {"text", "from file"}, {"updated_at", "2024-01-01 00:00:00"}}}},
              {"settings", Json::array()}};
  if (!version.is_discarded()) doc["version"] = version;
  return doc;
}

// ASSERT_TRUE returns from this helper only, so after a failed insert the calling test still runs
// on.
void seed_local(testkit::Backend& app) {
  ASSERT_TRUE(app.db().execute("INSERT INTO tasks (text) VALUES ('mine')").ok());
}

// Two exports made at different moments differ in this stamp, so it is blanked before they are
// compared. The pattern expects exactly one space after the colon; text written in another layout
// comes back unchanged.
std::string without_exported_at(const std::string& text) {
  return std::regex_replace(text, std::regex("\"exported_at\": \"[^\"]*\""), "\"exported_at\": \"\"");
}

}  // namespace

TEST(ImportData, ModeDecidesMergeOrReplace) {
  struct Case {
    Json modo;  // discarded = key missing
    std::string answered_modo;
  };
  // Only "fusionar" merges here. Null, a missing key and the empty string all fall back to
  // replacing, and the answer names the mode that was used, not the one that was sent.
  const std::vector<Case> cases = {{"fusionar", "fusionar"},
                                   {"reemplazar", "reemplazar"},
                                   {nullptr, "reemplazar"},
                                   {Json(Json::value_t::discarded), "reemplazar"},
                                   {"", "reemplazar"}};
  testkit::Backend app;
  for (const auto& c : cases) {
    // The backend is shared by all cases, so each starts from one local task. Tombstones are
    // cleared after the tasks, so that none left by the first delete can affect the next import.
    ASSERT_TRUE(app.db().execute_batch("DELETE FROM tasks; DELETE FROM tombstones").ok());
    seed_local(app);
    Json args = {{"json", doc_with_task(3).dump()}};
    if (!c.modo.is_discarded()) args["modo"] = c.modo;
    const Json r = app.ok("import_data", args);
    EXPECT_EQ(r["modo"], c.answered_modo) << args.dump();
    // Merging keeps the local task beside the imported one. Replacing drops it, so its count tells
    // the two modes apart, while the imported task must be there in both.
    const bool merged = c.answered_modo == "fusionar";
    EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tasks WHERE text = 'mine'"), merged ? 1 : 0) << args.dump();
    EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tasks WHERE uuid = 'imported'"), 1) << args.dump();
  }
}

TEST(ImportData, UnknownModeIsRefusedAndNothingChanges) {
  testkit::Backend app;
  seed_local(app);
  // The mode is matched exactly: other capitals, a leading space or a trailing newline are refused
  // rather than tidied up or taken as the default.
  for (const char* modo : {"FUSIONAR", "Reemplazar", " fusionar", "merge", "fusionar\n"}) {
    const std::string before = transfer::testing::dump_database(app.db());
    EXPECT_EQ(app.err("import_data", {{"json", doc_with_task(3).dump()}, {"modo", modo}}),
              "Modo de importación inválido (fusionar | reemplazar).")
        << modo;
    EXPECT_EQ(transfer::testing::dump_database(app.db()), before);
  }
}

TEST(ImportData, MergingNeedsAVersionAboveTwo) {
  testkit::Backend app;
  seed_local(app);
  const std::string before = transfer::testing::dump_database(app.db());
  // Only an integer above 2 that fits a signed 64-bit number will do. So 3.0 fails as a float, "3"
  // as a string, and 18446744073709551615 for its size, just as a null or missing version does.
  for (const Json& version : {Json(2), Json(3.0), Json("3"), Json(Json::value_t::discarded), Json(-4), Json(nullptr),
                              Json(18446744073709551615ULL), Json(0)}) {
    EXPECT_EQ(app.err("import_data", {{"json", doc_with_task(version).dump()}, {"modo", "fusionar"}}),
              "RESPALDO_SIN_IDENTIDAD")
        << version.dump();
  }
  EXPECT_EQ(transfer::testing::dump_database(app.db()), before);
  // The largest signed 64-bit value is still accepted, which puts the upper limit between this
  // number and the unsigned one refused above.
  EXPECT_EQ(
      app.ok("import_data", {{"json", doc_with_task(9223372036854775807LL).dump()}, {"modo", "fusionar"}})["tareas"],
      1);
  // Replacing takes any version.
  EXPECT_EQ(app.ok("import_data", {{"json", doc_with_task(1).dump()}, {"modo", "reemplazar"}})["tareas"], 1);
}

TEST(ImportData, ReaderErrorsComeFirstAndChangeNothing) {
  testkit::Backend app;
  seed_local(app);
  // The export is answered as one JSON string holding the whole document, hence the get before it
  // is passed back in.
  const std::string sealed = app.ok("export_data", {{"password", "clave"}}).get<std::string>();
  const std::string before = transfer::testing::dump_database(app.db());
  EXPECT_EQ(app.err("import_data", {{"json", sealed}, {"modo", "fusionar"}}), "SE_REQUIERE_CONTRASEÑA");
  EXPECT_EQ(app.err("import_data", {{"json", sealed}, {"password", "otra"}}), "CONTRASEÑA_INCORRECTA");
  EXPECT_EQ(app.err("import_data", {{"json", "{nope"}}), "El archivo no es un respaldo válido (JSON).");
  // Valid JSON is not enough: a lone horarios list does not make a backup, although a lone
  // settings or tasks list would.
  EXPECT_EQ(app.err("import_data", {{"json", "{\"horarios\": []}"}}), "El archivo no parece un respaldo de Nuvel.");
  EXPECT_EQ(transfer::testing::dump_database(app.db()), before);

  // The sealed document's own version counts, not the envelope's.
  const Json r = app.ok("import_data", {{"json", sealed}, {"password", "clave"}, {"modo", "fusionar"}});
  // The data comes from this same database, so merging it back finds nothing to change. Getting an
  // answer at all shows that the version inside was read after unsealing.
  EXPECT_EQ(r["total"], 0);
  EXPECT_EQ(r["modo"], "fusionar");

  // A document error wins over a poisoned lock, and so does the version check.
  app.poison_database();
  EXPECT_EQ(app.err("import_data", {{"json", "[]"}}), "El archivo no parece un respaldo de Nuvel.");
  EXPECT_EQ(app.err("import_data", {{"json", doc_with_task(2).dump()}, {"modo", "fusionar"}}),
            "RESPALDO_SIN_IDENTIDAD");
  // This document passes every check, so it is the first of the three to get as far as the lock
  // and report it.
  EXPECT_EQ(app.err("import_data", {{"json", doc_with_task(3).dump()}}), "poisoned lock: another task failed inside");
}

// A document that the merge cannot apply (a row with a column this version
// lacks) is told in the user's words, the database's detail after them, and
// leaves every row as it was, merged or replacing.
TEST(ImportData, AMergeThatFailsSaysSoAndChangesNothing) {
  testkit::Backend app;
  seed_local(app);
  const std::string before = transfer::testing::dump_database(app.db());
  Json doc = doc_with_task(3);
  // The extra member is taken for a column name, so the failure comes from SQLite while rows are
  // being written, later than the checks on the document.
  doc["tasks"][0]["bogus"] = 7;
  for (const char* modo : {"fusionar", "reemplazar"}) {
    EXPECT_EQ(app.err("import_data", {{"json", doc.dump()}, {"modo", modo}}),
              std::string(kBackupNotAppliedText) + ": table tasks has no column named bogus")
        << modo;
    // In replace mode this also proves that the local task is still there after the failure.
    EXPECT_EQ(transfer::testing::dump_database(app.db()), before) << modo;
  }
}

TEST(ImportData, ReplaceRoundTripGivesTheSameExport) {
  testkit::Backend source;
  Database& db = source.db();
  // The rows are picked to be hard to carry over: quotes, a line break, emoji, the largest 64-bit
  // integer, a real number, JSON inside text, a deleted task, and a focus session whose task 77
  // does not exist.
  ASSERT_TRUE(
      db.execute_batch(
            "INSERT INTO tasks (text, prioridad, actual_min) VALUES ('uno ✓ \"citado\"\n', 2, 9223372036854775807),"
            "('dos', -1, NULL);"
            "DELETE FROM tasks WHERE text = 'dos';"
            "INSERT INTO tasks (text) VALUES ('tres');"
            "INSERT INTO routines (nombre, hora, fecha) VALUES ('r', '08:00', '2024-05-01');"
            "INSERT INTO horarios (nombre, dias) VALUES ('h', '{\"1\":{\"i\":\"09:00\",\"f\":\"17:00\"}}');"
            "INSERT INTO journal (kind, text, ambito) VALUES ('animo', '😀', 'h');"
            "INSERT INTO focus_sessions (task_id, minutes) VALUES (1, 25), (77, 5);"
            "INSERT INTO tramos_trabajo (task_id, minutes) VALUES (3, 12);"
            "INSERT INTO settings (key, value) VALUES ('gam_xp', '{\"dev\":12}'), ('sync_carpeta', '/x'),"
            "('real', 2.5) ON CONFLICT(key) DO UPDATE SET value = excluded.value;"
            "INSERT INTO hitos (kind, ref) VALUES ('k', 'r');")
          .ok());
  ASSERT_TRUE(db.execute("UPDATE tasks SET duracion_est = ?1 WHERE text = 'tres'", 2.0).ok());
  const std::string first = source.ok("export_data").get<std::string>();

  testkit::Backend target;
  // A row that only the target has: if replacing left it behind, the second export would differ
  // from the first.
  ASSERT_TRUE(target.db().execute("INSERT INTO tasks (text) VALUES ('lost on replace')").ok());
  const Json r = target.ok("import_data", {{"json", first}, {"modo", "reemplazar"}});
  // Three tasks were inserted and "dos" was deleted, which leaves 2.
  EXPECT_EQ(r["tareas"], 2);
  // The two focus sessions and the one row of tramos_trabajo are counted together: 2 + 1 = 3.
  EXPECT_EQ(r["sesiones"], 3);
  const std::string second = target.ok("export_data").get<std::string>();
  // Comparing whole exports covers every exported table at once, including those whose counts are
  // not checked above.
  EXPECT_EQ(without_exported_at(second), without_exported_at(first));
}

TEST(ImportData, MergingAFoldersOwnExportWritesNothing) {
  testkit::Backend app;
  Database& db = app.db();
  ASSERT_TRUE(db.execute_batch("INSERT INTO tasks (text) VALUES ('uno'), ('dos'), ('tres');"
                               "DELETE FROM tasks WHERE text = 'dos';"
                               "INSERT INTO journal (kind, text) VALUES ('nota', 'n');"
                               "INSERT INTO focus_sessions (task_id, minutes) VALUES (1, 25);"
                               "INSERT INTO settings (key, value) VALUES ('gam_xp', '{\"dev\":12}'), ('k', 'v') "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value;")
                  .ok());
  const std::string document = app.ok("export_data").get<std::string>();
  // SQLite's counter goes up for each row inserted, updated or deleted on this connection, even
  // when an update stores the value already there. It therefore catches needless writes that
  // comparing contents would miss. It is read after the export, so only the import is measured.
  const auto before = sqlite3_total_changes64(db.handle());
  const Json r = app.ok("import_data", {{"json", document}, {"modo", "fusionar"}});
  EXPECT_EQ(r["total"], 0);
  EXPECT_EQ(sqlite3_total_changes64(db.handle()), before);
  EXPECT_EQ(without_exported_at(app.ok("export_data").get<std::string>()), without_exported_at(document));
}

// The imported text's buffer is kept for the next long answer, whether the
// import went through or was refused, so an export that follows writes into
// pages that are already there.
TEST(ImportData, TheTextsBufferGoesToTheNextLongAnswer) {
  testkit::Backend app;
  const std::string document = app.ok("export_data").get<std::string>();
  // The first text is a real export that merges; the second is refused because tasks is a number.
  for (const std::string& text : {document, std::string("{\"tasks\": 7}")}) {
    // Larger than any buffer another test may have left, so it is the one kept.
    constexpr std::size_t kRoom = std::size_t{64} << 20;
    std::string json = text;
    json.reserve(kRoom);
    // Taken after reserve, which may move the text. Moving a string this large hands over its heap
    // block, so the address still identifies it after the call.
    const char* const buffer = json.data();
    (void)import_data(app.state(), std::move(json), std::nullopt, std::string(kModoFusionar));
    // Had the buffer been freed, this would most likely be given its place.
    std::string fresh;
    // It must stay alive while the next buffer is taken, so that it keeps hold of the address if
    // that was freed.
    fresh.reserve(kRoom);
    std::string next = take_answer_buffer(kRoom);
    // Cast to void pointers so that a failure prints addresses instead of reading the buffers as
    // text.
    EXPECT_EQ(static_cast<const void*>(next.data()), static_cast<const void*>(buffer)) << text.substr(0, 20);
  }
}

TEST(ImportData, ATableThatIsNoListIsRefusedBeforeAnythingChanges) {
  testkit::Backend app;
  seed_local(app);
  const std::string before = transfer::testing::dump_database(app.db());
  // Each document has one table of the wrong type: a string, a null, an object and a number. A
  // table that is present but null is refused, unlike one left out.
  for (const char* json : {R"({"tasks": "x"})", R"({"settings": [], "tombstones": null})",
                           R"({"tasks": [], "journal": {}})", R"({"settings": 0, "version": 3})"}) {
    // Three of the documents have no version, yet merging them gives this error and not
    // RESPALDO_SIN_IDENTIDAD: the shape is checked before the version.
    for (const char* modo : {"reemplazar", "fusionar"})
      EXPECT_EQ(app.err("import_data", {{"json", json}, {"modo", modo}}), "El archivo no parece un respaldo de Nuvel.")
          << json << " " << modo;
  }
  EXPECT_EQ(transfer::testing::dump_database(app.db()), before);
}

// A second process on the same data folder holds the write lock while a
// merge starts: the merge waits for it and goes ahead, where one that read
// first and asked for the lock later would fail with "database is locked".
TEST(ImportData, AMergeWaitsForAnotherConnectionsWrite) {
  testkit::Backend app;
  auto other = Database::open(app.data_dir() / "vuro.db");
  ASSERT_TRUE(other.ok()) << other.error().text();
  // BEGIN IMMEDIATE takes the write lock at once, and the transaction stays open until the thread
  // commits it.
  ASSERT_TRUE((*other)->execute_batch("BEGIN IMMEDIATE; INSERT INTO tasks (text) VALUES ('other process')").ok());
  // The commit needs its own thread, because the import below blocks this one until the lock is
  // free.
  std::thread writer([&] {
    // Long enough for the import to meet the lock, and it has to stay shorter than the time a
    // connection waits for one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE((*other)->execute_batch("COMMIT").ok());
  });
  const Json merged = app.ok("import_data", {{"json", doc_with_task(3).dump()}, {"modo", "fusionar"}});
  // Joined before the checks, since a thread still joinable when destroyed ends the program.
  writer.join();
  EXPECT_EQ(merged["tareas"], 1);
  // The inner ORDER BY settles the order in which the texts are joined. Both rows must be there:
  // the merge lost neither the other connection's task nor its own.
  EXPECT_EQ(query_value(app.db(), "SELECT group_concat(text, '|') FROM (SELECT text FROM tasks ORDER BY text)"),
            "from file|other process");
}
