// A bounded fuzz loop over the merge engine: documents of wrong member types,
// row-id and quote-laden keys and huge numbers never crash it; it answers
// either a summary or an error, and after an error the database is as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "backup_rows.h"
#include "core/answer.h"
#include "merge_rows.h"
#include "merge_test_util.h"
#include "testkit/testkit.h"
#include "transfer/merge.h"

using namespace nuvel;
using namespace nuvel::transfer;
using namespace nuvel::transfer::testing;

namespace {

// Joins the SQL of all schema objects, ordered by name, into one string, so that a table dropped,
// added or altered shows up in a single comparison.
constexpr const char* kSchemaSql = "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master ORDER BY name)";

// Draws random documents that range from nearly valid to nonsense. All randomness comes from one
// seeded engine, so a seed replays the same documents only while the draws and their order stay
// the same; an added pick shifts everything after it.
class Fuzzer {
 public:
  explicit Fuzzer(std::uint64_t seed) : rng_(seed) {}

  // Gives 0 to n - 1, so n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  Json value(int depth = 0) {
    // Cases 9 and up are the containers. Past depth 2 only 0 to 8 are drawn, which ends the
    // recursion: lists and objects occur at depths 0, 1 and 2, and depth 3 holds plain values.
    switch (pick(depth > 2 ? 9 : 11)) {
      case 0: return nullptr;
      case 1: return pick(2) == 1;
      // Larger than the signed 64-bit integers that SQLite stores.
      case 2: return 18446744073709551615ULL;
      // The smallest signed 64-bit value, written as a subtraction because its digits without the
      // sign do not fit a long long.
      case 3: return -9223372036854775807LL - 1;
      case 4: return pick(2) ? 1e308 : -1e-308;
      case 5: return pick(100) - 50;
      case 6: return "2024-0" + std::to_string(1 + pick(9)) + "-01 00:00:00";
      case 7: return text();
      case 8: return 0.5;
      case 9: {
        Json a = Json::array();
        for (int i = pick(3); i > 0; --i) a.push_back(value(depth + 1));
        return a;
      }
      default: {
        Json o = Json::object();
        for (int i = pick(3); i > 0; --i) o[key()] = value(depth + 1);
        return o;
      }
    }
  }

  std::string text() {
    // Setting keys, table names, SQL fragments and numbers as text, to hit special cases by name.
    // The last entry gives its length, 8, because a plain literal would end at the NUL.
    static const std::vector<std::string> texts = {"",
                                                   "x",
                                                   "gam_xp",
                                                   "gam_logros",
                                                   "gam_streak",
                                                   "sync_carpeta",
                                                   "tasks",
                                                   "settings",
                                                   "focus_sessions",
                                                   "'); DROP TABLE tasks; --",
                                                   "\"",
                                                   "ñ ✓ 😀",
                                                   "{\"a\":1}",
                                                   "12",
                                                   "-3",
                                                   "legacy",
                                                   std::string("nul\0byte", 8)};
    return texts[static_cast<std::size_t>(pick(static_cast<int>(texts.size())))];
  }

  std::string key() {
    // Real column names are mixed with SQLite's own names for the row id, which work in SQL
    // without being declared columns, and with names that break out of careless quoting.
    static const std::vector<std::string> keys = {
        "id",      "uuid",    "text",    "updated_at", "key",   "value",      "kind",        "nombre",
        "hora",    "minutes", "task_id", "task_uuid",  "tabla", "borrado_at", "rowid",       "oid",
        "_rowid_", "ROWID",   "text\"",  "\"",         "",      "a\"b\"\"c",  "done = 1 --", "created"};
    return keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
  }

  Json row() {
    // One row in six is any value at all, often not even an object.
    if (pick(6) == 0) return value();
    Json o = Json::object();
    // Two members in three get a short text or small number, so that some rows get through. A key
    // drawn twice overwrites the first, so a row may end up with fewer members than were drawn.
    for (int i = pick(6); i > 0; --i) o[key()] = pick(3) ? valid_looking(o) : value();
    // Only u0 to u5 exist, so rows often share an identity with each other and with the stored u1,
    // u2 and u3.
    if (pick(2)) o["uuid"] = "u" + std::to_string(pick(6));
    if (pick(2)) o["key"] = text();
    return o;
  }

  Json valid_looking(const Json&) { return pick(2) ? Json(text()) : Json(pick(5)); }

  Json document() {
    static const std::vector<const char*> tables = {"tasks",          "routines",   "horarios",
                                                    "journal",        "settings",   "focus_sessions",
                                                    "tramos_trabajo", "tombstones", "version"};
    Json doc = Json::object();
    for (const char* table : tables) {
      // A third of the names are left out; of the rest, one in eight gets any value instead of a
      // list.
      if (pick(3) == 0) continue;
      if (pick(8) == 0) {
        doc[table] = value();
        continue;
      }
      Json rows = Json::array();
      for (int i = pick(5); i > 0; --i) rows.push_back(row());
      doc[table] = rows;
    }
    return doc;
  }

 private:
  std::mt19937_64 rng_;
};

}  // namespace

TEST(MergeFuzz, OnlyDocumentedAnswers) {
  const char* fixed = std::getenv("NUVEL_MERGE_SEED");
  // Without the variable each run explores new documents. The seed is printed so that a failing
  // run can be repeated.
  const std::uint64_t seed = fixed ? std::strtoull(fixed, nullptr, 10) : std::random_device{}();
  std::printf("merge fuzz: seed %llu (replay with NUVEL_MERGE_SEED)\n", static_cast<unsigned long long>(seed));
  SCOPED_TRACE("seed " + std::to_string(seed));
  Fuzzer fuzz(seed);
  auto db = fresh_db();
  ASSERT_TRUE(db->execute_batch("INSERT INTO tasks (text, uuid) VALUES ('a', 'u1'), ('b', 'u2');"
                                "INSERT INTO settings (key, value) VALUES ('gam_xp', '{\"d\":5}'), ('x', 'y');"
                                "INSERT INTO focus_sessions (task_id, minutes, uuid) VALUES (1, 5, 'u3')")
                  .ok());
  const std::string schema = testkit::query_value(*db, kSchemaSql).get<std::string>();
  int merged = 0;
  // The database carries over from round to round, so a failure may depend on earlier documents;
  // replay the whole run, not one document alone.
  for (int i = 0; i < 400; ++i) {
    const Json doc = fuzz.document();
    // Three rounds in four merge, the others replace.
    const bool merge = fuzz.pick(4) != 0;
    const std::string before = dump_database(*db);
    // The same document with every table's rows built whole before the
    // merge, into a copy of the same data: rows read one at a time where the
    // reader parsed them merge as rows built whole do.
    auto twin = clone(*db);
    const BackupRows whole = rows_of(doc);
    // Called only to have the rows built; the result is not needed.
    for (const char* table : kExportedTables) (void)whole.rows(table);
    auto r_whole = merge_import_document(*twin, whole, merge);
    auto r = merge_json(*db, doc, merge);
    ASSERT_EQ(r.ok(), r_whole.ok()) << doc.dump();
    EXPECT_EQ(dump_database_at_any_time(*twin), dump_database_at_any_time(*db)) << doc.dump();
    if (!r) {
      // Both ways of reading must fail with the same words, not merely both fail.
      EXPECT_EQ(r_whole.error().text(), r.error().text()) << doc.dump();
      EXPECT_FALSE(r.error().text().empty()) << doc.dump();
      EXPECT_EQ(dump_database(*db), before) << doc.dump();
      continue;
    }
    EXPECT_EQ(answer_json(*r_whole), answer_json(*r)) << doc.dump();
    ++merged;
    EXPECT_EQ(r->modo, merge ? "fusionar" : "reemplazar");
    if (merge) {
      // What merged once changes nothing the second time.
      const std::string once = dump_database(*db);
      // Only merging is repeated.
      auto again = merge_json(*db, doc, true);
      ASSERT_TRUE(again.ok()) << again.error().text() << "\n" << doc.dump();
      EXPECT_EQ(again->total, 0u) << doc.dump();
      EXPECT_EQ(dump_database(*db), once) << doc.dump();
    }
    // No document text ever runs as SQL: the schema stays as it was.
    EXPECT_EQ(testkit::query_value(*db, kSchemaSql), schema);
  }
  // Without this, a run in which every document was refused would pass without reaching the checks
  // on success.
  EXPECT_GT(merged, 0);
}
