#pragma once
// Text helpers shared by every subsystem: one trim, one white-space rule, one
// strict integer parse, one hexadecimal digit reader.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nuvel {

// Removes leading and trailing Unicode White_Space (tabs, line breaks,
// no-break spaces, ideographic space, ...). Input that is not valid UTF-8 at
// an end is left there untouched.
std::string_view trim(std::string_view text);

// Whether any character of the text is Unicode White_Space.
bool contains_white_space(std::string_view text);

// The pieces of the text between runs of Unicode White_Space, joined by one
// space: no blank at either end, no two in a row.
std::string collapse_white_space(std::string_view text);

// Parses the whole text as a signed 64-bit decimal integer: one optional
// leading '+' or '-', then one or more ASCII digits, nothing else. No
// trimming; anything else, or a value out of range, gives nothing.
std::optional<std::int64_t> parse_i64_strict(std::string_view text);

// The value of one ASCII hexadecimal digit of either case; -1 for any other
// character.
int hex_digit_value(char c);

}  // namespace nuvel
