#pragma once
// UTF-8 checking and repair, and the JSON string escapers the writers share
// (compact answers and pretty backup documents alike).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nuvel {

// One step of UTF-8 decoding at `i`: a well-formed sequence of `valid` bytes,
// or an ill-formed maximal subpart of `bad` bytes (`incomplete` when the text
// ends inside it). Overlong forms, surrogates and values above U+10FFFF are
// ill-formed.
struct Utf8Step {
  std::size_t valid;
  std::size_t bad;
  bool incomplete;
};
Utf8Step utf8_step(const unsigned char* s, std::size_t n, std::size_t i);

// Where a text stops being UTF-8: the byte index of the bad sequence, and its
// length, 0 when the text ends in the middle of a sequence.
struct Utf8Fault {
  std::size_t index;
  std::size_t length;
  // The decoder's description ("invalid utf-8 sequence of 1 bytes from index 5").
  std::string message() const;
};
std::optional<Utf8Fault> find_utf8_fault(std::string_view text);

// The text with every ill-formed sequence (each maximal ill-formed subpart)
// replaced by one U+FFFD.
std::string to_valid_utf8(std::string_view text);

// Appends `text` as a JSON string literal: only '"', '\' and U+0000..U+001F
// escaped (the short forms where JSON has them), every ill-formed sequence
// replaced by one U+FFFD, the rest copied unchanged. Byte for byte what
// dump_compact writes for the same string.
void append_json_string(std::string& out, std::string_view text);
// The same literal in ASCII alone, for the answers the page reads: every
// character from U+007F up written as \uXXXX (a surrogate pair of them
// beyond U+FFFF) and every ill-formed sequence as \ufffd. A browser decodes
// an answer of ASCII alone into a one-byte string, which takes a fraction
// of the time a text with a single character beyond U+00FF takes. Byte for
// byte what dump_ascii writes for the same string.
void append_json_string_ascii(std::string& out, std::string_view text);
// The same escaping without the quotation marks around it, for a long
// string literal written piece by piece (each piece whole sequences).
void append_json_string_content(std::string& out, std::string_view text);
// What a text becomes as a JSON string inside a JSON text that is itself
// the content of a JSON string (a document answered as one string): the
// content of append_json_string's literal, escaped once more, in one pass.
void append_json_string_content_twice(std::string& out, std::string_view text);

}  // namespace nuvel
