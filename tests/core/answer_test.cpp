#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/answer.h"

using namespace nuvel;

TEST(AnswerLine, MovedAnswerGivesTheSameTextInItsOwnBuffer) {
  struct Case {
    bool ok;
    std::string json;
    std::size_t room;  // spare capacity beyond the text
  };
  const Case cases[] = {{true, "null", 0},
                        {false, "\"no\"", 0},
                        {true, "[" + std::string(100000, '1') + "]", 0},
                        {true, "[" + std::string(100000, '2') + "]", 8},
                        {false, "\"" + std::string(100000, 'e') + "\"", 64}};
  for (const Case& c : cases) {
    Answer answer{c.ok, c.json};
    answer.json.reserve(c.json.size() + c.room);
    const char* buffer = answer.json.data();
    const bool has_room = answer.json.capacity() - answer.json.size() >= 8;
    const std::string expected = answer_line(answer);
    const std::string line = answer_line(std::move(answer));
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line, std::string(c.ok ? "{\"ok\":" : "{\"err\":") + c.json + "}");
    // A long answer with room for the braces is not copied.
    if (has_room && c.json.size() > 1000) {
      EXPECT_EQ(line.data(), buffer) << c.json.size();
    }
  }
}

TEST(AnswerBuffers, ALongAnswersBufferServesTheNextOneOnly) {
  constexpr std::size_t kLong = 4 << 20;
  std::string first = take_answer_buffer(kLong);
  EXPECT_TRUE(first.empty());
  EXPECT_GE(first.capacity(), kLong);
  first.assign(1000, 'x');
  const char* pages = first.data();
  give_back_answer_buffer(std::move(first));

  // The same buffer, emptied, for an answer it can hold; only once.
  std::string second = take_answer_buffer(kLong / 2);
  EXPECT_EQ(second.data(), pages);
  EXPECT_TRUE(second.empty());
  std::string third = take_answer_buffer(kLong / 2);
  EXPECT_NE(third.data(), pages);
  // Too small a kept buffer is not handed out.
  give_back_answer_buffer(std::move(second));
  std::string larger = take_answer_buffer(2 * kLong);
  EXPECT_NE(larger.data(), pages);
  EXPECT_GE(larger.capacity(), 2 * kLong);
}
