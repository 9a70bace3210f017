#include <gtest/gtest.h>

#include "core/json.h"

using namespace nuvel;

TEST(ParseJson, NestingIsCappedAtTheGivenDepth) {
  auto nested = [](int levels, const char* inner) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += i % 2 ? "{\"k\":" : "[";
    text += inner;
    for (int i = levels - 1; i >= 0; --i) text += i % 2 ? "}" : "]";
    return text;
  };
  for (const char* inner : {"1", "\"x\"", "null"}) {
    EXPECT_TRUE(parse_json(nested(kMaxJsonDepth, inner)).has_value()) << inner;
    EXPECT_FALSE(parse_json(nested(kMaxJsonDepth + 1, inner)).has_value()) << inner;
  }
  EXPECT_FALSE(parse_json(std::string(100000, '[')).has_value());
  EXPECT_FALSE(parse_json("{\"a\":").has_value());
  EXPECT_TRUE(parse_json("7").has_value());
}

namespace {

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
    std::string out;
    append_json_string(out, text);
    EXPECT_EQ(out, dump_compact(Json(std::string(text)))) << text;
  }
}

TEST(AppendJsonString, TwiceInOnePassIsTheLiteralEscapedAgain) {
  for (const char* text : kEscapingCases) {
    std::string literal, again, once_more;
    append_json_string(literal, text);
    append_json_string_content(again, literal);
    append_json_string_content_twice(once_more, text);
    // `again` holds the literal's own quotation marks, escaped.
    EXPECT_EQ("\\\"" + once_more + "\\\"", again) << text;
  }
}

TEST(AppendJsonString, EveryByteThatNeedsCareIsFoundAtEveryPlaceOfAWord) {
  // The escapers pass over plain text eight bytes at a time.
  const std::string plain = "abcdefghijklmnopqrst";
  for (const char* special : {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", "é", "😀", "\xFF", "\xE2\x82"}) {
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + special + plain.substr(at);
      std::string literal, again, once_more;
      append_json_string(literal, text);
      EXPECT_EQ(literal, dump_compact(Json(text))) << text;
      append_json_string_content(again, literal);
      append_json_string_content_twice(once_more, text);
      EXPECT_EQ("\\\"" + once_more + "\\\"", again) << text;
    }
  }
}
