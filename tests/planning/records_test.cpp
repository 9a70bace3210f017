// The task record's direct writer must give exactly the text of its JSON
// tree writer, whatever bytes the stored texts hold.
#include <gtest/gtest.h>

#include "core/json.h"
#include "planning/records.h"

using namespace nuvel;
using planning::Tarea;

TEST(TareaWriter, MatchesTheTreeWriterByteForByte) {
  std::string every_ascii;
  for (int c = 0; c < 0x80; ++c) every_ascii += static_cast<char>(c);
  const std::string texts[] = {
      "",
      "plain",
      every_ascii,
      "ñandú “comillas” 日本語 한국어 🙂",
      "\u2028\u2029\u00a0",
      "\xC0\x80 overlong",
      "\xED\xA0\x80 surrogate",
      "\xF4\x90\x80\x80 too high",
      "cut \xE2\x82",
      "\xE2\x82 cut mid",
      "\x80 lone continuation",
      "\xFF\xFE",
      "ok \xC3\xA9 then \xC3",
      "\x7F del",
  };
  for (const auto& text : texts) {
    Tarea t{INT64_MIN, text, true, false, true, false, text, INT64_MAX, text, text, std::nullopt};
    std::string direct;
    write_json(direct, t);
    EXPECT_EQ(direct, dump_ascii(OrderedJson(t))) << text;
    t.ambito.reset();
    t.done_at = text;
    direct.clear();
    write_json(direct, t);
    EXPECT_EQ(direct, dump_ascii(OrderedJson(t))) << text;
  }
}
