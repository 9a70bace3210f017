#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "core/columns.h"
#include "core/database.h"
#include "testkit/testkit.h"

using namespace nuvel;

namespace {

std::unique_ptr<Database> memory_db() {
  auto db = Database::open(":memory:");
  EXPECT_TRUE(db.ok());
  return std::move(db.value());
}

}  // namespace

TEST(Database, StrictReadsRefuseAnotherStoredType) {
  auto db = memory_db();
  ASSERT_TRUE(db->execute_batch("CREATE TABLE t (a, b); INSERT INTO t VALUES ('7', 7)").ok());
  auto stmt = db->prepare("SELECT a, b FROM t");
  ASSERT_TRUE(stmt.ok());
  ASSERT_TRUE(*stmt->step());
  EXPECT_FALSE(stmt->integer(0).ok());
  EXPECT_EQ(stmt->integer(0).error().text(), "Invalid column type Text at index: 0, name: a");
  EXPECT_EQ(*stmt->text(0), "7");
  EXPECT_FALSE(stmt->text(1).ok());
  EXPECT_EQ(*stmt->integer(1), 7);
}

TEST(Database, CachedStatementsComeBackResetAndUnbound) {
  auto db = memory_db();
  ASSERT_TRUE(db->execute_batch("CREATE TABLE t (v INTEGER)").ok());
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(db->execute("INSERT INTO t VALUES (?1)", i).ok());
  // Over the cache size, with a statement abandoned mid-row each round.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20; ++i) {
      auto stmt = db->prepare("SELECT v FROM t WHERE v >= ?1 ORDER BY v -- " + std::to_string(i));
      ASSERT_TRUE(stmt.ok());
      ASSERT_TRUE(stmt->bind(1, i).ok());
      ASSERT_TRUE(*stmt->step());
      EXPECT_EQ(*stmt->integer(0), i);
    }
  }
  auto stmt = db->prepare("SELECT count(*) FROM t WHERE v >= ?1 ORDER BY v -- 3");
  ASSERT_TRUE(stmt.ok());
  ASSERT_TRUE(*stmt->step());  // ?1 unbound is NULL: no row matches
  EXPECT_EQ(*stmt->integer(0), 0);
}

TEST(Database, TransactionRollsBackUnlessCommitted) {
  auto db = memory_db();
  ASSERT_TRUE(db->execute_batch("CREATE TABLE t (v INTEGER)").ok());
  {
    auto tx = Transaction::begin(*db);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES (1)").ok());
  }
  EXPECT_EQ(testkit::query_value(*db, "SELECT count(*) FROM t"), 0);
  {
    auto tx = Transaction::begin(*db);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES (1)").ok());
    ASSERT_TRUE(tx->commit().ok());
  }
  EXPECT_EQ(testkit::query_value(*db, "SELECT count(*) FROM t"), 1);
}

// A write that the file-size limit stops fails in the system's words, as the
// file writer's do, wherever it stops: the database file growing, a commit,
// the rollback journal outgrowing the limit before the database does. The
// data stays whole and takes the write once the limit is gone.
TEST(Database, AWritePastTheFileSizeLimitIsFileTooLargeAndLosesNothing) {
  struct Case {
    const char* what;
    std::int64_t room;  // what the limit leaves beyond the file's size
    std::function<Result<void>(Database&)> write;
  };
  const std::vector<Case> cases = {
      {"the file grows", 4096, [](Database& db) { return db.execute("INSERT INTO t VALUES (randomblob(20000))"); }},
      {"a commit", 4096,
       [](Database& db) -> Result<void> {
         auto tx = Transaction::begin_write(db);
         if (!tx) return tx.error();
         NUVEL_TRY(db.execute("INSERT INTO t VALUES (randomblob(20000))"));
         return tx->commit();
       }},
      // Every row rewritten: the journal holds nearly the whole file.
      {"the journal", -8192, [](Database& db) { return db.execute("UPDATE t SET v = randomblob(3000)"); }},
  };
  // The start of every row, random.
  const char* kRows = "SELECT group_concat(hex(substr(v, 1, 8)), '') FROM t";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    auto opened = Database::open(dir.path() / "vuro.db");
    ASSERT_TRUE(opened.ok());
    Database& db = **opened;
    ASSERT_TRUE(db.execute_batch("CREATE TABLE t (v BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                 "FROM n WHERE i < 50) INSERT INTO t SELECT randomblob(3000) FROM n")
                    .ok());
    const Json before = testkit::query_value(db, kRows);
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(dir.path() / "vuro.db"));
    {
      const testkit::FileSizeLimit limit(static_cast<std::uint64_t>(size + c.room));
      auto failed = c.write(db);
      ASSERT_FALSE(failed.ok());
      EXPECT_EQ(failed.error().text(), "File too large");
      // A failure of another kind keeps its own words.
      EXPECT_EQ(db.execute("INSERT INTO nada VALUES (1)").error().text(), "no such table: nada");
    }
    EXPECT_EQ(testkit::query_value(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(testkit::query_value(db, kRows), before);
    EXPECT_TRUE(c.write(db).ok());
  }
}

namespace {

struct Probe {
  std::int64_t id = 0;
  std::string name;
  bool flag = false;
  std::optional<std::string> note;
  std::optional<std::int64_t> minutes;
};

constexpr Column<Probe> kProbeColumns[] = {
    {"id", &Probe::id},     {"upper(name) AS name", &Probe::name}, {"flag", &Probe::flag},
    {"note", &Probe::note}, {"minutes", &Probe::minutes},
};

}  // namespace

TEST(Columns, TheTableBuildsTheSelectListAndReadsEachColumnIntoItsField) {
  auto db = memory_db();
  ASSERT_TRUE(db->execute_batch("CREATE TABLE t (id INTEGER, name TEXT, flag INTEGER, note TEXT, minutes INTEGER);"
                                "INSERT INTO t VALUES (1, 'ana', 1, 'n', 5), (2, 'bo', 0, NULL, NULL),"
                                " (3, 'cy', 'x', NULL, NULL)")
                  .ok());
  EXPECT_EQ(select_list(kProbeColumns), "id, upper(name) AS name, flag, note, minutes");
  auto stmt = db->prepare("SELECT " + select_list(kProbeColumns) + " FROM t ORDER BY id");
  ASSERT_TRUE(stmt.ok());
  // One record over every row, as the list commands read: a row's NULLs must
  // clear what the row before left.
  Probe p;
  ASSERT_TRUE(*stmt->step());
  ASSERT_TRUE(read_columns(*stmt, kProbeColumns, p).ok());
  EXPECT_EQ(p.id, 1);
  EXPECT_EQ(p.name, "ANA");
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.note, "n");
  EXPECT_EQ(p.minutes, 5);
  ASSERT_TRUE(*stmt->step());
  ASSERT_TRUE(read_columns(*stmt, kProbeColumns, p).ok());
  EXPECT_EQ(p.id, 2);
  EXPECT_EQ(p.name, "BO");
  EXPECT_FALSE(p.flag);
  EXPECT_EQ(p.note, std::nullopt);
  EXPECT_EQ(p.minutes, std::nullopt);
  // A value of another type stops the reading with the column's place and name.
  ASSERT_TRUE(*stmt->step());
  auto read = read_columns(*stmt, kProbeColumns, p);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().text(), "Invalid column type Text at index: 2, name: flag");
}

TEST(Columns, ReadRowsAnswersARecordPerRowOrTheFirstFailure) {
  auto db = memory_db();
  ASSERT_TRUE(db->execute_batch("CREATE TABLE t (id INTEGER, name TEXT, flag, note TEXT, minutes INTEGER);"
                                "INSERT INTO t VALUES (1, 'ana', 1, NULL, NULL), (2, 'bo', 0, 'n', 3),"
                                " (3, 'cy', 'x', NULL, NULL)")
                  .ok());
  const std::string sql = "SELECT " + select_list(kProbeColumns) + " FROM t WHERE id <= ?1 ORDER BY id";
  auto two = db->prepare(sql);
  ASSERT_TRUE(two.ok());
  ASSERT_TRUE(two->bind(1, 2).ok());
  auto records = read_rows(*two, kProbeColumns);
  ASSERT_TRUE(records.ok());
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].name, "ANA");
  EXPECT_EQ((*records)[1].note, "n");
  EXPECT_EQ((*records)[1].minutes, 3);
  auto all = db->prepare(sql);
  ASSERT_TRUE(all.ok());
  ASSERT_TRUE(all->bind(1, 3).ok());
  auto failed = read_rows(*all, kProbeColumns);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "Invalid column type Text at index: 2, name: flag");
}
