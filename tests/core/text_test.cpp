/*
 * Plain tables of input and expected output pin the text helpers and the base64 codec, with no
 * database involved. Characters outside ASCII are written as UTF-8 bytes, so the cases do not
 * depend on the encoding of the source.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/text.h"

using nuvel::decode_base64;
using nuvel::encode_base64;
using nuvel::parse_i64_strict;
using nuvel::trim;

// U+200B shares its first two bytes, E2 80, with the line separator U+2028, so trimming has to
// compare whole characters. A lone lead byte such as C3 is kept, not dropped or read past.
TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  hola  ", "hola"},
      {"\t\n\r\v\f x \n", "x"},
      {"\xC2\xA0nbsp\xC2\xA0", "nbsp"},                              // U+00A0
      {"\xE3\x80\x80ideo\xE3\x80\x80", "ideo"},                      // U+3000
      {"\xE2\x80\xA8line\xE2\x80\xA9", "line"},                      // U+2028, U+2029
      {"\xE2\x80\x8Bzw\xE2\x80\x8B", "\xE2\x80\x8Bzw\xE2\x80\x8B"},  // U+200B is not White_Space
      {"a  b", "a  b"},
      {"   ", ""},
      {"", ""},
      {"\xE2\x80\x83\xC3\xA1rbol", "\xC3\xA1rbol"},  // em space before a two-byte letter
      {"x\xC3", "x\xC3"},                            // a cut character stays
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

TEST(WhiteSpace, FoundAndCollapsedByTheSameRuleAsTrim) {
  struct Case {
    // Some literals are split before a letter because a hex escape takes in all hex digits that
    // follow: \xA0b would be read as one escape.
    const char* in;
    bool contains;
    // Runs inside become one plain space and those at the ends disappear.
    const char* collapsed;
  } cases[] = {
      {"hola", false, "hola"},
      {"  a \t\n b  ", true, "a b"},
      {"a\xC2\xA0"
       "b",
       true, "a b"},  // U+00A0
      {"\xE3\x80\x80"
       "a\xE2\x80\xA8\xE2\x80\xA9"
       "b\xE3\x80\x80",
       true, "a b"},  // U+3000, U+2028, U+2029
      {"a\xE2\x80\x8B"
       "b",
       false,
       "a\xE2\x80\x8B"
       "b"},  // U+200B is not White_Space
      {"\xC3\xA1rbol  \xC3\xB1", true, "\xC3\xA1rbol \xC3\xB1"},
      {" \xC3 x", true, "\xC3 x"},  // a cut character stays
      {"   ", true, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nuvel::contains_white_space(c.in), c.contains) << c.in;
    EXPECT_EQ(nuvel::collapse_white_space(c.in), c.collapsed) << c.in;
  }
}

TEST(ParseI64Strict, AcceptsOnlyWholeSignedDecimals) {
  struct Case {
    const char* in;
    // Unlike read_int_setting, a refusal is distinct from 0. The magnitude 9223372036854775808 is
    // valid only with a minus sign, so the sign has to count in the range check.
    std::optional<std::int64_t> out;
  } cases[] = {
      {"42", 42},
      {"+42", 42},
      {"-7", -7},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {" 42", std::nullopt},
      {"42 ", std::nullopt},
      {"4.2", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_i64_strict(c.in), c.out) << c.in;
}

TEST(Base64, EncodesAndDecodesStrictly) {
  // Lengths 0 to 6 cover each padding case: "f" needs two signs, "fo" one, "foo" none.
  for (std::string data : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    EXPECT_EQ(decode_base64(encode_base64(data)), data);
  }
  EXPECT_EQ(encode_base64("foobar"), "Zm9vYmFy");
  EXPECT_EQ(encode_base64("fo"), "Zm8=");
  // The bits split into 62, 63 and 60, which reaches both + and / of the alphabet.
  EXPECT_EQ(encode_base64("\xfb\xff"), "+/8=");
  // "Zh==" and "Zm9=" have proper length and padding but leave non-zero bits after the last byte:
  // h is 33, or 100001, where only the first two bits belong to data. Accepting them would give
  // one value several spellings.
  for (const char* bad : {"Zm8", "Zm8==", "Zg", "Zh==", "Zm9=", "Zm8=\n",
                          " Zm8=", "Zm\n8=", "Z===", "====", "Zg==Zg==", "Zm=8", "-_8=", "Zm9v\r\n"}) {
    EXPECT_FALSE(decode_base64(bad).has_value()) << bad;
  }
}
