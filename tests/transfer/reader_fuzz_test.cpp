// A bounded, seeded fuzz of the backup reader: whatever the text, the answer
// is a backup document or one of its documented error texts, and what it
// reads is what the JSON library reads of the same text.
#include <gtest/gtest.h>

#include <random>

#include "envelope.h"
#include "merge_test_util.h"
#include "pretty_json.h"

using namespace nuvel;
using namespace nuvel::transfer;

namespace {

const char* const kPieces[] = {
    "{",
    "}",
    "[",
    "]",
    ",",
    ":",
    "\"tasks\"",
    "\"settings\"",
    "\"encrypted\"",
    "true",
    "false",
    "null",
    "0",
    "-1",
    "1e400",
    "123456789012345678901234567890",
    "-9223372036854775809",
    "1.5e-7",
    "\"\xff\"",
    "\"\\ud800\"",
    "\"\\u0000\"",
    "\xEF\xBB\xBF",
    " ",
    "\n",
    "\"salt\"",
    "\"AAAA\"",
    "\"x\"",
    "{}",
    "[]",
};

std::string random_text(std::mt19937_64& rng) {
  std::string out;
  const std::size_t n = rng() % 24;
  for (std::size_t i = 0; i < n; ++i) out += kPieces[rng() % std::size(kPieces)];
  return out;
}

std::string mutate(std::string text, std::mt19937_64& rng) {
  const std::size_t edits = 1 + rng() % 4;
  for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
    const std::size_t at = rng() % text.size();
    switch (rng() % 4) {
      case 0: text[at] = static_cast<char>(text[at] ^ (1 << (rng() % 8))); break;
      case 1: text.erase(at, 1 + rng() % 8); break;
      case 2: text.insert(at, kPieces[rng() % std::size(kPieces)]); break;
      default: text.insert(at, 1, static_cast<char>(rng() % 256)); break;
    }
  }
  return text;
}

void expect_documented(const std::string& text, const std::optional<std::string>& password) {
  transfer::testing::expect_reads_as_tree(text);
  auto r = read_backup_rows(text, password);
  if (r.ok()) {
    ASSERT_TRUE(r->is_object());
    const auto names = [&](const char* table) {
      return r->table_member(*exported_table_index(table)).shape == TopMember::Shape::array;
    };
    ASSERT_TRUE(names("tasks") || names("settings"));
    return;
  }
  const std::string& e = r.error().text();
  const bool documented = e == kNotJsonText || e == kNotBackupText || e == kPasswordRequiredText ||
                          e == kDamagedEnvelopeText || e == kWrongPasswordText || e == "salt is too short" ||
                          e.starts_with("invalid utf-8") || e.starts_with("incomplete utf-8");
  ASSERT_TRUE(documented) << e << " for " << text;
}

}  // namespace

TEST(ReaderFuzz, PlainTextsGetOnlyDocumentedAnswers) {
  std::mt19937_64 rng(20261215);
  const std::string seed = write_pretty_json(Json::parse(R"({"app": "Nuvel", "settings": [{"key": "k", "value": "v"}],
        "tasks": [{"id": 1, "text": "ñ ✓", "r": 2.5, "n": null}], "version": 3})"));
  for (int i = 0; i < 3000; ++i) {
    const std::string text = i % 3 == 0 ? random_text(rng) : mutate(seed, rng);
    expect_documented(text, std::nullopt);
  }
  // Nesting far beyond the cap, in both kinds of container.
  for (std::size_t depth : {127u, 129u, 1000u, 100000u}) {
    expect_documented("{\"tasks\": " + std::string(depth, '[') + std::string(depth, ']') + "}", std::nullopt);
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += "{\"a\":";
    expect_documented("{\"tasks\": " + objects + "1" + std::string(depth, '}') + "}", std::nullopt);
  }
}

TEST(ReaderFuzz, EnvelopesGetOnlyDocumentedAnswers) {
  std::mt19937_64 rng(7);
  auto envelope = seal_backup_document_with("{\"settings\": []}", "pw", std::string(16, 's'), std::string(12, 'n'));
  ASSERT_TRUE(envelope.ok());
  // Most mutations break the JSON or the Base64 before any key derivation;
  // the few that reach it cost one each, so the loop stays short.
  for (int i = 0; i < 200; ++i) expect_documented(mutate(*envelope, rng), "pw");
  // Wrong member types, each alone.
  for (const char* member : {"encrypted", "salt", "nonce", "ciphertext"}) {
    for (const Json& value : {Json(nullptr), Json(1), Json::array(), Json::object(), Json("")}) {
      Json e = Json::parse(*envelope);
      e[member] = value;
      expect_documented(e.dump(), "pw");
    }
  }
}
