/*
 * Holds the JSON parser to its depth limit and the direct string writers to the output of the tree
 * writers. The append functions add to a string the caller owns; one family keeps characters
 * beyond ASCII, another escapes them, and a third escapes twice in one pass. Plain, special and
 * ill-formed texts go through them and are compared with a tree dump, a fixed literal or the same
 * work done in two steps.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/json.h"

using namespace nuvel;

TEST(ParseJson, NestingIsCappedAtTheGivenDepth) {
  // Alternates arrays and objects so that both count towards the depth: three levels around 1 give
  // `[{"k":[1]}]`. The second loop runs backwards to close the innermost level first.
  auto nested = [](int levels, const char* inner) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += i % 2 ? "{\"k\":" : "[";
    text += inner;
    for (int i = levels - 1; i >= 0; --i) text += i % 2 ? "}" : "]";
    return text;
  };
  for (const char* inner : {"1", "\"x\"", "null"}) {
    // The scalar inside adds no level of its own: exactly kMaxJsonDepth containers pass, and one
    // more fails.
    EXPECT_TRUE(parse_json(nested(kMaxJsonDepth, inner)).has_value()) << inner;
    EXPECT_FALSE(parse_json(nested(kMaxJsonDepth + 1, inner)).has_value()) << inner;
  }
  // Very deep input has to come back as an empty result, not exhaust the stack.
  EXPECT_FALSE(parse_json(std::string(100000, '[')).has_value());
  EXPECT_FALSE(parse_json("{\"a\":").has_value());
  EXPECT_TRUE(parse_json("7").has_value());
}

namespace {

// The last entry already looks escaped; its backslashes must be escaped again, not taken for
// finished escapes.
const char* const kEscapingCases[] = {"plain",
                                      "quote \" back \\ slash",
                                      "\x01\x1f\b\f\n\r\t",
                                      "ñandú 漢字 🌱",
                                      "\x7f",
                                      "\xC0\x80 overlong",
                                      "\xED\xA0\x80 surrogate",
                                      "cut \xE2\x82",
                                      "\xFF\xFE",
                                      "ok \xC3",
                                      "\\\"\\u0041\""};

}  // namespace

TEST(AppendJsonString, MatchesTheTreeWriter) {
  for (const char* text : kEscapingCases) {
    std::string out, ascii;
    append_json_string(out, text);
    EXPECT_EQ(out, dump_compact(Json(std::string(text)))) << text;
    append_json_string_ascii(ascii, text);
    EXPECT_EQ(ascii, dump_ascii(Json(std::string(text)))) << text;
  }
}

TEST(AppendJsonStringAscii, WritesEveryCharacterBeyondAsciiAsItsEscape) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", R"("plain")"},
      {"quote \" back \\ slash", R"("quote \" back \\ slash")"},
      {"\x01\x1f\b\f\n\r\t", R"("\u0001\u001f\b\f\n\r\t")"},
      {"\x7f", R"("\u007f")"},
      {"ñ \u00ff \u0100 — ✓", R"("\u00f1 \u00ff \u0100 \u2014 \u2713")"},
      {"漢字 \uffff", R"("\u6f22\u5b57 \uffff")"},
      // Beyond the Basic Multilingual Plane: a surrogate pair.
      {"🌱 \U00010000 \U0010FFFF", R"("\ud83c\udf31 \ud800\udc00 \udbff\udfff")"},
      // Each maximal ill-formed part becomes one replacement character.
      {"\xC0\x80 overlong", R"("\ufffd\ufffd overlong")"},
      {"\xED\xA0\x80 surrogate", R"("\ufffd\ufffd\ufffd surrogate")"},
      {"\xF4\x90\x80\x80 high", R"("\ufffd\ufffd\ufffd\ufffd high")"},
      {"cut \xE2\x82", R"("cut \ufffd")"},
      {"\xE2\x82 cut é", R"("\ufffd cut \u00e9")"},
      {"\xFF\xFE", R"("\ufffd\ufffd")"},
  };
  // The surrogate pair of 🌱, U+1F331, comes from subtracting 0x10000, which leaves 0xF331: the
  // upper bits 0x3C give d83c and the lower ten, 0x331, give df31.
  for (const auto& [text, literal] : cases) {
    std::string out;
    append_json_string_ascii(out, text);
    EXPECT_EQ(out, literal) << text;
    EXPECT_EQ(out, dump_ascii(Json(std::string(text)))) << text;
    // The same string as the plain literal gives, once read back.
    std::string plain;
    append_json_string(plain, text);
    EXPECT_EQ(parse_json(out), parse_json(plain)) << text;
  }
}

TEST(AppendJsonString, TwiceInOnePassIsTheLiteralEscapedAgain) {
  for (const char* text : kEscapingCases) {
    std::string literal, again, once_more;
    append_json_string(literal, text);
    append_json_string_content(again, literal);
    // A quotation mark in the text becomes `\"` in the literal and `\\\"` when escaped again.
    append_json_string_content_twice(once_more, text);
    // `again` holds the literal's own quotation marks, escaped.
    EXPECT_EQ("\\\"" + once_more + "\\\"", again) << text;
  }
}

TEST(AppendJsonString, EveryByteThatNeedsCareIsFoundAtEveryPlaceOfAWord) {
  // The escapers pass over plain text eight bytes at a time.
  const std::string plain = "abcdefghijklmnopqrst";
  for (const char* special : {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", "é", "😀", "\xFF", "\xE2\x82"}) {
    // Twenty letters give offsets 0 to 20, so the special bytes start at each place of a word,
    // cross from one word into the next, and fall in the shorter tail. At the last offset the text
    // ends with them, which leaves `\xE2\x82` cut off by the end instead of by a letter.
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + special + plain.substr(at);
      std::string literal, again, once_more;
      append_json_string(literal, text);
      EXPECT_EQ(literal, dump_compact(Json(text))) << text;
      append_json_string_content(again, literal);
      append_json_string_content_twice(once_more, text);
      EXPECT_EQ("\\\"" + once_more + "\\\"", again) << text;
      std::string ascii;
      append_json_string_ascii(ascii, text);
      EXPECT_EQ(ascii, dump_ascii(Json(text))) << text;
    }
  }
}
