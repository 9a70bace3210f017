// The backup reader against the JSON library's own reading: over every text
// both must accept and refuse alike and give the same rows, value for value
// (kinds included, so an integer never turns into a real and a repeated key
// keeps its last value as the library's tree does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "core/synced_tables.h"
#include "envelope.h"
#include "merge_test_util.h"

using namespace nuvel;
using namespace nuvel::transfer;
using nuvel::transfer::testing::describe;
using nuvel::transfer::testing::describe_tree;
using nuvel::transfer::testing::expect_reads_as_tree;

namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(BackupRows, ReadEveryKindOfValueAsTheJsonLibraryDoes) {
  const std::vector<std::string> documents = {
      // Integers at and beyond the 64-bit edges, reals, -0, booleans, null.
      R"({"tasks": [{"i": 1, "n": -5, "z": -0, "zf": -0.0, "max": 9223372036854775807, "big": 9223372036854775808,
          "u": 18446744073709551615, "min": -9223372036854775808, "f": 2.5, "e": 1E2, "tiny": 1e-400,
          "p": 0.1, "t": true, "fa": false, "nul": null}], "settings": []})",
      R"({"tasks": [{"beyond": 123456789012345678901234567890, "below": -9223372036854775809}]})",
      // Escapes, non-ASCII text and keys, an empty key, a NUL inside a text.
      R"({"tasks": [{"s": "ñ \"q\" \\ \/ \b\f\n\r\t \u00e9 \ud83d\ude00 a\u0000b", "é": 1, "": 2, "a\u0000": 3}]})",
      // Nested values are kept as their compact text, objects in key order.
      R"({"tasks": [{"arr": [1, {"b": 2, "a": 1, "a": 3}, -0, 18446744073709551615], "obj": {"z": 1, "y": []}}]})",
      // A repeated key keeps its last value, in a row and at the top.
      R"({"tasks": [{"b": 1, "a": 2, "b": 3}, {"a": 1, "a": 2, "a": null}], "settings": []})",
      R"({"tasks": [{"a": 1}], "tasks": [{"a": 2}], "version": 1, "version": "x"})",
      R"({"tasks": "first", "tasks": [{"a": 2}]})",
      // Rows that share their keys in one order or another, and some that do not.
      R"({"journal": [{"a": 1, "b": 2}, {"b": 3, "a": 4}, {"a": 5, "b": 6, "c": 7}, {"a": 8, "b": 9}, {}, {},
          {"b": 1}], "settings": [{"key": "k", "value": "v"}, 1, "x", null, [], {"key": "k2"}]})",
      // The members the envelope reads, not sealed.
      R"({"encrypted": false, "salt": "AAAA", "nonce": 1, "ciphertext": null, "version": 3, "settings": []})",
      " \n\t{\"settings\": [], \"tombstones\": [{\"tabla\": \"tasks\", \"uuid\": \"u\"}]}\r\n ",
  };
  for (const std::string& text : documents) {
    ASSERT_TRUE(read_backup_rows(text, std::nullopt).ok()) << text;
    expect_reads_as_tree(text);
  }
}

TEST(BackupRows, RefuseWhatTheJsonLibraryRefuses) {
  const std::vector<std::string> documents = {
      "",
      " ",
      "\xEF\xBB\xBF{\"tasks\": []}",
      "{\"tasks\": []} x",
      std::string("{\"tasks\": [\"a\0b\"]}", 18),
      "{\"tasks\": [1,]}",
      "{\"tasks\": [{\"a\": 1,}]}",
      "{\"tasks\": [01]}",
      "{\"tasks\": [1.]}",
      "{\"tasks\": [NaN]}",
      "{\"tasks\": [1e400]}",
      "{\"tasks\": [\"\xff\"]}",
      "{\"tasks\": [\"\xc3\"]}",
      "{\"tasks\": [\"\\ud800\"]}",
      "{\"tasks\": [\"\\udc00\"]}",
      "{\"tasks\": [\"\\ud800\\u0041\"]}",
      "{\"tasks\": [\"\\x\"]}",
      "{\"tasks\": [\"a\x01\"]}",
      "{'tasks': []}",
      "{\"tasks\": [\"open",
      "[{\"tasks\": []}]",
      "{\"version\": 3}",
      "{\"tasks\": {}}",
      "{\"tasks\": [], \"journal\": 1}",
      "{\"tasks\": [], \"tasks\": {}}",
      "{\"encrypted\": true, \"salt\": \"AAAA\"}",
  };
  for (const std::string& text : documents) {
    ASSERT_FALSE(read_backup_rows(text, std::nullopt).ok()) << text;
    expect_reads_as_tree(text);
  }
  // The library ends a text at a NUL byte; the backup reader must too.
  expect_reads_as_tree(std::string("{\"tasks\": []}\0", 13));
  expect_reads_as_tree(std::string("{\"tasks\": []}\0 x", 15));
}

TEST(BackupRows, NestingIsCappedWhereTheJsonLibraryCapsIt) {
  bool accepted = false;
  bool refused = false;
  for (int depth = kMaxJsonDepth - 4; depth <= kMaxJsonDepth + 2; ++depth) {
    for (const std::string& text :
         {"{\"tasks\": [{\"a\": " + nested(depth - 3) + "}]}", "{\"tasks\": " + nested(depth - 1) + "}",
          "{\"settings\": [], \"v\": " + nested(depth - 1) + "}"}) {
      expect_reads_as_tree(text);
      (read_backup_rows(text, std::nullopt).ok() ? accepted : refused) = true;
    }
  }
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(refused);
  expect_reads_as_tree("{\"tasks\": " + nested(100000) + "}");
}

// A document of many rows, most sharing their keys, some in another order,
// some with keys of their own; and a second document read while the first is
// still held, which must not disturb it.
TEST(BackupRows, ManyRowsAndTwoDocumentsAtOnce) {
  Json tasks = Json::array();
  for (int i = 0; i < 5000; ++i) {
    Json row = {{"uuid", "u" + std::to_string(i)}, {"text", std::string(i % 7, 'x') + "\"\n"}, {"n", i}};
    if (i % 100 == 0) row["extra"] = {{"list", {i, 0.5, nullptr}}};
    if (i % 250 == 0) row["n"] = -i - 0.25;
    tasks.push_back(std::move(row));
  }
  std::string text = dump_compact(Json{{"tasks", tasks}, {"settings", Json::array()}});
  // The tree writer orders keys; a peer need not.
  const std::string reordered = R"({"text": "t", "uuid": "r", "n": 1})";
  text.insert(text.find("\"tasks\":[") + 9, reordered + ",");
  expect_reads_as_tree(text);

  auto first = read_backup_rows(text, std::nullopt);
  ASSERT_TRUE(first.ok());
  const std::string before = describe(*first);
  EXPECT_EQ(first->rows("tasks").size(), 5001u);
  {
    auto second = read_backup_rows(R"({"tasks": [{"uuid": "other"}]})", std::nullopt);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->rows("tasks").size(), 1u);
  }
  auto third = read_backup_rows(R"({"settings": [{"key": "k"}]})", std::nullopt);
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(describe(*first), before);
  EXPECT_TRUE(third->rows("tasks").empty());
}

TEST(BackupRows, ASealedDocumentIsReadAsItsPlainText) {
  const std::string plain = R"({"tasks": [{"b": 1, "a": -0, "b": [2]}], "settings": []})";
  auto sealed = seal_backup_document_with(plain, "pw", std::string(16, 's'), std::string(12, 'n'));
  ASSERT_TRUE(sealed.ok());
  auto opened = read_backup_rows(*sealed, "pw");
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(describe(*opened), describe_tree(*parse_json(plain)));
  EXPECT_EQ(read_backup_rows(*sealed, "wrong").error().text(), kWrongPasswordText);
  EXPECT_EQ(read_backup_rows(*sealed, std::nullopt).error().text(), kPasswordRequiredText);
  auto inner_broken = seal_backup_document_with("{\"tasks\": [", "pw", std::string(16, 's'), std::string(12, 'n'));
  ASSERT_TRUE(inner_broken.ok());
  EXPECT_EQ(read_backup_rows(*inner_broken, "pw").error().text(), kNotJsonText);
}

// Rows of the same size whose keys differ, or lack the key, alternate with
// rows that share one list: the lookup answers what a search of each row does.
TEST(BackupRows, AKeyLookupAnswersAsEachRowsOwnSearch) {
  auto rows = read_backup_rows(R"({"tasks": [{"a": 1, "uuid": "x"}, {"a": 2, "uuid": "y"}, {"b": 3, "uuid": "z"},
      {"a": 4, "b": 5}, {"uuid": 6, "a": 7}, 1, {}, {"a": 8, "uuid": "w"}, {"uuid": "v", "uuid": "u", "c": 0}]})",
                               std::nullopt);
  ASSERT_TRUE(rows.ok());
  for (const char* key : {"uuid", "a", "missing"}) {
    KeyLookup lookup(key);
    for (const Row& row : rows->rows("tasks")) {
      EXPECT_EQ(lookup.find(row), row.find(key)) << key;
      EXPECT_EQ(lookup.text(row), row.text(key)) << key;
    }
  }
}

// A row's keys are matched with the keys of the row before it: a key that
// differs from the one there in a single byte, at any place of any length
// (the match reads words of eight and four), is a key of its own.
TEST(BackupRows, AKeyThatDiffersFromTheRowBeforesInOneByteIsItsOwn) {
  Json tasks = Json::array();
  for (std::size_t length = 1; length <= 20; ++length) {
    const std::string key(length, 'k');
    for (std::size_t at = 0; at < length; ++at) {
      std::string other = key;
      other[at] = 'j';
      tasks.push_back({{"a", 0}, {key, 1}});
      tasks.push_back({{"a", 0}, {other, 2}});
    }
  }
  expect_reads_as_tree(dump_compact(Json{{"tasks", tasks}}));
}
