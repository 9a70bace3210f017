// The exported document: its members, row keys, cell conversions and text
// form, plain and sealed, through the real command.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/utf8.h"
#include "envelope.h"
#include "merge_test_util.h"
#include "testkit/testkit.h"
#include "transfer/document.h"

using namespace nuvel;
using namespace nuvel::transfer;

namespace {

// Returns the document's own text: the command answers with a JSON string, and get() removes that
// outer quoting. Callers parse the result a second time to reach the members, or search it as it
// stands to check the layout.
std::string export_text(testkit::Backend& app, const Json& args = Json::object()) {
  return app.ok("export_data", args).get<std::string>();
}

// Two exports can fall in different seconds, so their time stamps may differ. The argument is
// taken by value, which leaves the caller's document whole.
Json without_time(Json document) {
  document.erase("exported_at");
  return document;
}

}  // namespace

TEST(Export, FreshDatabaseHasEveryMember) {
  testkit::Backend app;
  const std::string text = export_text(app);
  Json document = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [k, v] : document.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"app", "exported_at", "focus_sessions", "horarios", "journal", "routines",
                                            "settings", "tasks", "tombstones", "tramos_trabajo", "version"}));
  EXPECT_EQ(document["app"], "Nuvel");
  EXPECT_EQ(document["version"], 3);
  // regex_match has to cover the whole string, so a fraction of a second or a zone suffix would
  // fail here.
  EXPECT_TRUE(
      std::regex_match(document["exported_at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  for (const char* table :
       {"focus_sessions", "horarios", "journal", "routines", "tasks", "tombstones", "tramos_trabajo"})
    EXPECT_EQ(document[table], Json::array()) << table;
  // An assertion that ends the test, because the next line indexes the first row.
  ASSERT_FALSE(document["settings"].empty());
  EXPECT_EQ(document["settings"][0]["key"], "history_protection");
  // Members in byte order, the top object at the first byte, no final line break.
  EXPECT_EQ(text.rfind("{\n  \"app\": \"Nuvel\",\n  \"exported_at\": \"", 0), 0u);
  // Parsing discards the layout, so the raw text is searched: a table without rows stays on one
  // line as [].
  EXPECT_NE(text.find("\n  \"focus_sessions\": [],\n  \"horarios\": [],\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n  \"version\": 3\n}"));
  EXPECT_EQ(text.find("hitos"), std::string::npos);
}

TEST(Export, RowsKeepTheirColumnsSortedAndTheTextForm) {
  testkit::Backend app;
  Database& db = app.db();
  // The space after \x01 also ends the hex escape, which would otherwise take in any hex digits
  // that followed.
  ASSERT_TRUE(db.execute("INSERT INTO tasks (text) VALUES (?1)", "línea 1\nlínea \"2\" \\ / \t\x01 ✓ 😀").ok());
  ASSERT_TRUE(
      db.execute("INSERT INTO horarios (nombre, dias) VALUES ('Trabajo', '{\"1\":{\"i\":\"09:00\",\"f\":\"17:00\"}}')")
          .ok());
  ASSERT_TRUE(db.execute("INSERT INTO journal (kind, text) VALUES ('nota', 'hola')").ok());
  ASSERT_TRUE(db.execute("DELETE FROM journal").ok());  // leaves a tombstone
  const std::string text = export_text(app);
  Json document = Json::parse(text);

  // An independent writer with the same rules gives the same bytes for a
  // document without reals.
  EXPECT_EQ(document.dump(2, ' ', false), text);

  const Json& task = document["tasks"].at(0);
  std::vector<std::string> keys;
  for (const auto& [k, v] : task.items()) keys.push_back(k);
  ASSERT_GE(keys.size(), 10u);
  // The first ten columns are compared, so a new column breaks this only if its name sorts before
  // "id". The size assertion above keeps begin() + 10 within the vector.
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 10),
            (std::vector<std::string>{"actual_min", "ambito", "created", "deferred_at", "done", "done_at",
                                      "duracion_est", "es_vuro", "esfuerzo", "id"}));
  EXPECT_EQ(task["text"], "línea 1\nlínea \"2\" \\ / \t\x01 ✓ 😀");
  EXPECT_NE(text.find(R"("text": "línea 1\nlínea \"2\" \\ / \t\u0001 ✓ 😀")"), std::string::npos);
  EXPECT_EQ(task["done"], 0);
  EXPECT_TRUE(task["uuid"].is_string());
  // JSON kept in a text column stays a string.
  EXPECT_TRUE(document["horarios"][0]["dias"].is_string());
  EXPECT_EQ(document["tombstones"].at(0)["tabla"], "journal");
  EXPECT_NE(text.find("\n  \"tasks\": [\n    {\n      \"actual_min\": "), std::string::npos);

  const Json& setting = document["settings"][0];
  keys.clear();
  for (const auto& [k, v] : setting.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"key", "updated_at", "value"}));
}

TEST(Export, LongAnswerIsExactlyTheDocumentAsOneJsonString) {
  // Rows enough to be escaped into the answer in several pieces, each with
  // every kind of byte the escaping treats apart.
  testkit::Backend app;
  Database& db = app.db();
  // \xFF cannot occur in UTF-8, and \xE2\x82 is a three-byte sequence cut short by the space after
  // it. Both must come out repaired.
  const std::string text = "fila \"q\" \\ /\n\t\x01\b\f\r\x1f\x7f ✓ 😀 \xFF\xE2\x82 " + std::string(200, 'x');
  // The counter runs from 1 to 600 and is appended to the text, which makes every row distinct.
  ASSERT_TRUE(db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                         "INSERT INTO tasks (text) SELECT ?1 || i FROM n",
                         text)
                  .ok());
  const Answer answer = app.call("export_data");
  ASSERT_TRUE(answer.ok) << answer.json;
  // 4 * 64 * 1024 is 262144 bytes, about 437 for each of the 600 rows. A smaller answer would not
  // exercise the escaping in pieces.
  ASSERT_GT(answer.json.size(), 4 * 64 * 1024u);
  const std::string document = Json::parse(answer.json).get<std::string>();
  // Two layers are compared byte by byte: here the outer string as escaped into the answer, and
  // below the document inside it.
  EXPECT_EQ(answer.json, dump_compact(Json(document)));
  const Json parsed = Json::parse(document);
  EXPECT_EQ(document, parsed.dump(2, ' ', false));
  ASSERT_EQ(parsed["tasks"].size(), 600u);
  // A set drops repeats, so 600 entries, together with the row count above, mean that no row was
  // written twice in place of another.
  std::set<std::string> texts;
  for (const Json& task : parsed["tasks"]) texts.insert(task["text"].get<std::string>());
  EXPECT_EQ(texts.size(), 600u);
  // The row number follows a run of x, so repairing the text before adding the number gives the
  // same result as repairing the whole.
  const std::string repaired = to_valid_utf8(text);
  EXPECT_TRUE(texts.count(repaired + "1") && texts.count(repaired + "600"));
}

TEST(Export, CellsByStorageClass) {
  testkit::Backend app;
  Database& db = app.db();
  // Columns without a declared type keep the class each value was written
  // with; a column added later is exported with no change to the export.
  ASSERT_TRUE(db.execute_batch("ALTER TABLE tasks ADD COLUMN zz_a; ALTER TABLE tasks ADD COLUMN zz_b;").ok());
  // The cast stores the bytes 61 FF 62 E2 82 as text without checking them: a, an invalid byte, b,
  // and a truncated sequence.
  ASSERT_TRUE(db.execute("INSERT INTO tasks (text, zz_a, zz_b, ambito, primer_paso) "
                         "VALUES ('a', 2.0, 2, X'00FF', CAST(X'61FF62E282' AS TEXT))")
                  .ok());
  ASSERT_TRUE(db.execute("INSERT INTO tasks (text, zz_a, zz_b) VALUES ('b', 1.5e-7, 1e16)").ok());
  // 9e999 is beyond the range of a double, so SQLite reads it as infinity. JSON has no number for
  // that, hence the nulls expected below.
  ASSERT_TRUE(db.execute("INSERT INTO tasks (text, zz_a, zz_b) VALUES ('c', 9e999, -9e999)").ok());
  const std::string text = export_text(app);
  Json document = Json::parse(text);
  const Json& tasks = document["tasks"];
  ASSERT_EQ(tasks.size(), 3u);
  // The real keeps its ".0", so a reader can tell it from the integer 2.
  EXPECT_NE(text.find("\"zz_a\": 2.0,\n      \"zz_b\": 2\n"), std::string::npos);
  EXPECT_TRUE(tasks[0]["zz_a"].is_number_float());
  EXPECT_TRUE(tasks[0]["zz_b"].is_number_integer());
  EXPECT_TRUE(tasks[0]["ambito"].is_null());  // BLOB
  // Each bad run becomes one U+FFFD, the two-byte E2 82 included. The literal is split because b
  // is a hex digit and would be read as part of \xBD.
  EXPECT_EQ(tasks[0]["primer_paso"],
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_NE(text.find("\"zz_a\": 1.5e-7,\n      \"zz_b\": 1e16\n"), std::string::npos);
  EXPECT_TRUE(tasks[2]["zz_a"].is_null());  // infinities
  EXPECT_TRUE(tasks[2]["zz_b"].is_null());
}

TEST(Export, PasswordSealsAndTheReaderOpensIt) {
  testkit::Backend app;
  ASSERT_TRUE(app.db().execute("INSERT INTO tasks (text) VALUES ('secreta')").ok());
  const Json plain = Json::parse(export_text(app));
  // A null password and an empty one both mean a plain export, the same as leaving the argument
  // out.
  EXPECT_EQ(without_time(Json::parse(export_text(app, {{"password", nullptr}}))), without_time(plain));
  EXPECT_EQ(without_time(Json::parse(export_text(app, {{"password", ""}}))), without_time(plain));

  const std::string sealed = export_text(app, {{"password", " "}});  // blanks are a password
  EXPECT_EQ(sealed.find("secreta"), std::string::npos);
  Json envelope = Json::parse(sealed);
  EXPECT_EQ(envelope["encrypted"], true);
  EXPECT_EQ(sealed.rfind("{\n  \"app\": \"Nuvel\",\n  \"ciphertext\": \"", 0), 0u);
  EXPECT_TRUE(sealed.ends_with("\",\n  \"version\": 2\n}"));

  auto opened = read_backup_rows(sealed, " ");
  ASSERT_TRUE(opened.ok()) << opened.error().text();
  EXPECT_EQ(transfer::testing::describe(*opened), transfer::testing::describe_tree(plain));
  EXPECT_EQ(read_backup_rows(sealed, std::nullopt).error().text(), kPasswordRequiredText);
  EXPECT_EQ(read_backup_rows(sealed, "").error().text(), kPasswordRequiredText);
  // Two blanks against a seal made with one: if passwords were trimmed, both would be empty and
  // the answer would differ.
  EXPECT_EQ(read_backup_rows(sealed, "  ").error().text(), kWrongPasswordText);

  EXPECT_NE(app.err("export_data", {{"password", 5}}), "");  // refused before the body
}

TEST(Export, UnreadableTableStopsTheExport) {
  testkit::Backend app;
  ASSERT_TRUE(app.db().execute_batch("DROP TABLE tombstones").ok());
  EXPECT_EQ(app.err("export_data"), "no such table: tombstones");
  // Both tables are missing now, and the error names routines, which shows that it is read before
  // tombstones.
  ASSERT_TRUE(app.db().execute_batch("DROP TABLE routines").ok());
  EXPECT_EQ(app.err("export_data"), "no such table: routines");  // the first table read that fails
}
