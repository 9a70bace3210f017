// A record's one field list feeds both writers: the text written straight
// out must be exactly the dump of the JSON tree, for every field type a
// record answers and for texts that are not well-formed UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record_json.h"

using namespace nuvel;

namespace {

struct Sample {
  std::int64_t count = 0;
  std::uint16_t port = 0;
  std::uint32_t total = 0;
  bool flag = false;
  std::string text;
  std::optional<std::string> maybe_text;
  std::optional<std::int64_t> maybe_number;
  std::vector<std::string> list;
  std::map<std::string, std::string> assets;
};

constexpr std::tuple kSampleFields{
    Field{"count", &Sample::count},
    Field{"port", &Sample::port},
    Field{"total", &Sample::total},
    Field{"flag", &Sample::flag},
    Field{"text", &Sample::text},
    Field{"maybe_text", &Sample::maybe_text},
    Field{"maybe_number", &Sample::maybe_number},
    Field{"list", &Sample::list},
    Field{"assets", &Sample::assets},
};

void to_json(OrderedJson& j, const Sample& s) { fields_to_json(j, s, kSampleFields); }

}  // namespace

TEST(RecordJson, DirectTextIsTheTreesDumpForEveryFieldType) {
  const std::string odd[] = {"",    "plain \"quoted\" \\ \n\t", "ñandú 🙂", "\xC0\x80 overlong", "cut \xE2\x82",
                             "\xFF"};
  for (const std::string& text : odd) {
    Sample full{INT64_MIN, 65535, UINT32_MAX, true, text, text, INT64_MAX, {text, "b"}, {{text, text}, {"k", "v"}}};
    Sample empty{};
    empty.text = text;
    for (const Sample& s : {full, empty}) {
      std::string direct;
      append_fields_json(direct, s, kSampleFields);
      EXPECT_EQ(direct, dump_ascii(OrderedJson(s))) << text;
    }
  }
  std::string direct;
  append_fields_json(direct, Sample{}, kSampleFields);
  EXPECT_EQ(direct, R"({"count":0,"port":0,"total":0,"flag":false,"text":"","maybe_text":null,)"
                    R"("maybe_number":null,"list":[],"assets":{}})");
}
