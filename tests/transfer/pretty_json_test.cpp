// The one writer of backup texts: layout, escapes, numbers, UTF-8 repair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "pretty_json.h"

using namespace nuvel;
using namespace nuvel::transfer;

TEST(PrettyJson, LayoutOfNestedValues) {
  // The input has b before a, while the output is sorted. Each level adds two spaces, and empty
  // containers stay on one line even inside a filled array.
  Json value = Json::parse(R"({"b": [1, {"y": null, "x": true}, [], {}], "a": "t", "c": {"k": [false]}})");
  EXPECT_EQ(write_pretty_json(value),
            "{\n"
            "  \"a\": \"t\",\n"
            "  \"b\": [\n"
            "    1,\n"
            "    {\n"
            "      \"x\": true,\n"
            "      \"y\": null\n"
            "    },\n"
            "    [],\n"
            "    {}\n"
            "  ],\n"
            "  \"c\": {\n"
            "    \"k\": [\n"
            "      false\n"
            "    ]\n"
            "  }\n"
            "}");
  EXPECT_EQ(write_pretty_json(Json::object()), "{}");
  EXPECT_EQ(write_pretty_json(Json::array()), "[]");
  EXPECT_EQ(write_pretty_json(Json(7)), "7");
}

TEST(PrettyJson, KeysInByteOrder) {
  // Upper case sorts before lower case, and multi-byte UTF-8 after ASCII.
  Json value = {{"é", 1}, {"z", 2}, {"Z", 3}, {"_", 4}, {"a", 5}};
  // By first byte: Z is 0x5A, _ is 0x5F, a is 0x61, z is 0x7A, and é starts with 0xC3.
  EXPECT_EQ(write_pretty_json(value), "{\n  \"Z\": 3,\n  \"_\": 4,\n  \"a\": 5,\n  \"z\": 2,\n  \"é\": 1\n}");
}

TEST(PrettyJson, StringEscapes) {
  struct Case {
    std::string in, out;
  };
  // The control-character case passes its length because its first byte is NUL, which would end a
  // plain literal. The slash and 0x7F go out unescaped, and the stray 0xFF becomes U+FFFD, three
  // bytes in UTF-8.
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"ñ ✓ 😀", "\"ñ ✓ 😀\""},
      {"a\xffz", "\"a\xEF\xBF\xBDz\""},
  };
  for (const auto& c : cases) {
    std::string out;
    nuvel::append_json_string(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(PrettyJson, RealsShortestWithFractionOrExponent) {
  struct Case {
    double in;
    const char* out;
  };
  // The pairs around each switch of notation pin the limits: 1e15 is written out and 1e16 is not,
  // 0.00001 is written out and 1e-6 is not. A whole value keeps its .0 so that it reads back as a
  // real, and JSON has no form for infinity or NaN, hence null.
  const Case cases[] = {
      {2.0, "2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {-12.25, "-12.25"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {123456789.125, "123456789.125"},
      {0.00001, "0.00001"},
      {1.5e-7, "1.5e-7"},
      {1e-6, "1e-6"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    transfer::append_json_real(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
    if (std::isfinite(c.in)) {
      // Negative zero compares equal to zero here, so only the text comparison above guards its
      // sign.
      EXPECT_EQ(std::strtod(out.c_str(), nullptr), c.in) << out;  // reads back exactly
    }
  }
  // The lowest signed and the highest unsigned 64-bit integers must keep every digit, which a
  // detour through double would lose; 1.0 must not turn into 1.
  EXPECT_EQ(write_pretty_json(Json::parse("[-9223372036854775808, 18446744073709551615, 1.0]")),
            "[\n  -9223372036854775808,\n  18446744073709551615,\n  1.0\n]");
}

TEST(PrettyJson, WriterFragmentsFitTheirDepth) {
  std::string fragment;
  // Depth 1 indents the element by four spaces and the closing bracket by two, as if the array
  // already stood inside an object. The opening bracket gets no indent, since it follows the key.
  PrettyJsonWriter inner(fragment, 1);
  inner.begin_array();
  inner.integer(1);
  inner.end_array();
  std::string out;
  PrettyJsonWriter outer(out);
  outer.begin_object();
  outer.key("a");
  // The fragment goes in as it is, without being indented again, so its depth must match the place
  // it is put.
  outer.raw_value(fragment);
  outer.end_object();
  EXPECT_EQ(out, "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST(Utf8, FaultsAndRepairByMaximalSubpart) {
  struct Case {
    std::string in;
    std::string repaired;
    std::string fault;  // empty when valid
  };
  const std::string R = "\xEF\xBF\xBD";
  // One replacement stands for the longest run that could still begin a valid character. E2 82 is
  // such a run, so the two bytes give one mark; C0 can begin nothing, so C0 and AF give one each.
  // A run cut off by the end of the text is called incomplete instead of invalid.
  const Case cases[] = {
      {"abc ñ €", "abc ñ €", ""},
      {"a\x80z", "a" + R + "z", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"\xC0\xAF", R + R, "invalid utf-8 sequence of 1 bytes from index 0"},          // overlong
      {"\xE0\x80\x80", R + R + R, "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
      {"\xED\xA0\x80", R + R + R, "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R, "invalid utf-8 sequence of 1 bytes from index 0"},
      {"x\xE2\x82z", "x" + R + "z", "invalid utf-8 sequence of 2 bytes from index 1"},
      {"x\xF0\x9F\x98", "x" + R, "incomplete utf-8 byte sequence from index 1"},
      {"\xFF\xFE", R + R, "invalid utf-8 sequence of 1 bytes from index 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.in), c.repaired);
    // Only the first fault is reported, while the repair covers the whole text: FF FE gives two
    // marks but one message, at index 0.
    auto fault = find_utf8_fault(c.in);
    EXPECT_EQ(fault ? fault->message() : "", c.fault);
  }
}
