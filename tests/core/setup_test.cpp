/*
 * Start-up runs against real temporary folders, since what matters is what ends up on disk and
 * which step is named when something blocks it. setup_core makes the data folder, opens vuro.db in
 * it and initialises the schema, and its error text begins with the step that stopped it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/setup.h"
#include "testkit/testkit.h"

using namespace nuvel;

TEST(Setup, FirstStartCreatesTheFolderAndDatabase) {
  testkit::TempDir dir;
  auto data = dir.path() / "a" / "b" / kAppIdentifier;
  auto state = setup_core(data);
  ASSERT_TRUE(state.ok()) << state.error().text();
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "vuro.db"));
  // The state already carries the backups path, but start-up does not create that folder.
  EXPECT_EQ((*state)->backups_dir, data / "respaldos");
  EXPECT_FALSE(std::filesystem::exists(data / "respaldos"));
  auto db = (*state)->database.lock();
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(testkit::query_value(**db, "SELECT count(*) FROM sqlite_master WHERE type='trigger'"), 19);
}

TEST(Setup, FailuresNameTheirStep) {
  testkit::TempDir dir;
  // The temporary stream closes at the end of the statement, so the file is complete before
  // setup_core meets it where a folder should be.
  std::ofstream(dir.path() / "file") << "x";
  auto as_file = setup_core(dir.path() / "file");
  ASSERT_FALSE(as_file.ok());
  // rfind with position 0 tests for a prefix; what follows is the system's own message and may
  // vary.
  EXPECT_EQ(as_file.error().text().rfind("no se pudo crear la carpeta de datos: ", 0), 0u) << as_file.error().text();

  std::filesystem::create_directories(dir.path() / "notdb");
  // SQLite reads the header lazily, so opening these 4096 bytes succeeds and the failure surfaces
  // in the schema step.
  std::ofstream(dir.path() / "notdb" / "vuro.db") << std::string(4096, 'x');
  auto not_db = setup_core(dir.path() / "notdb");
  ASSERT_FALSE(not_db.ok());
  EXPECT_EQ(not_db.error().text(), "no se pudo inicializar el esquema: file is not a database");

  // Here the database's name is taken by a folder, which SQLite cannot open as a file.
  std::filesystem::create_directories(dir.path() / "dbdir" / "vuro.db");
  auto no_open = setup_core(dir.path() / "dbdir");
  ASSERT_FALSE(no_open.ok());
  EXPECT_EQ(no_open.error().text().rfind("no se pudo", 0), 0u) << no_open.error().text();
}

TEST(Setup, DataFolderFollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied into a string because setenv may invalidate the pointer getenv returned. The check
  // below is an EXPECT, so the variable is restored even when it fails; one that was unset is
  // unset again, not left empty.
  std::string keep = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  EXPECT_EQ(default_data_dir(), std::filesystem::path("/tmp/xdg-data") / kAppIdentifier);
  if (saved)
    setenv("XDG_DATA_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

// An older file whose upgrade cannot fill a new column: start-up stops with
// the step's own error instead of going on with a half-upgraded schema.
TEST(Setup, AFailedBackFillStopsStartUp) {
  testkit::TempDir dir;
  std::filesystem::create_directories(dir.path());
  {
    // The inner scope closes this connection before setup_core opens the same file. The table has
    // no updated_at yet, but SQLite accepts a trigger naming it; the trigger fires once the
    // upgrade has added the column and tries to fill it.
    auto old = Database::open(dir.path() / "vuro.db");
    ASSERT_TRUE(old.ok());
    ASSERT_TRUE((*old)
                    ->execute_batch("CREATE TABLE journal (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
                                    "text TEXT NOT NULL, created TEXT NOT NULL DEFAULT (datetime('now','localtime')));"
                                    "INSERT INTO journal (kind, text) VALUES ('nota', 'written before the upgrade');"
                                    "CREATE TRIGGER refuse BEFORE UPDATE OF updated_at ON journal "
                                    "BEGIN SELECT RAISE(ABORT, 'back-fill refused'); END;")
                    .ok());
  }
  auto state = setup_core(dir.path());
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error().text(), "no se pudo inicializar el esquema: back-fill refused");
}
