/*
 * Trims, searches and collapses white space in UTF-8 text, and parses strict decimal integers and
 * hexadecimal digits. The white-space functions share decode_at, which turns bytes into a code
 * point, and is_white_space, which judges it. A decoded length of 0 marks bytes that form no
 * character; each caller decides whether to stop there or step over them.
 */
#include "core/text.h"

#include <charconv>

namespace nuvel {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point starting at `pos`; answers its length, 0 when invalid.
std::size_t decode_at(std::string_view s, std::size_t pos, char32_t& out) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  // The lead byte's high bits give the length: 0xC2 starts two bytes, 0xE3 three; a continuation
  // byte such as 0x80 gives 0.
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || pos + len > s.size()) return 0;
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C2 A0 starts as 0x02 and becomes 0xA0, the no-break
    // space.
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  out = c;
  return len;
}

}  // namespace

// The result is a view into the caller's buffer, valid only as long as that is; text of white
// space alone gives an empty view.
std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t c = 0;
    std::size_t len = decode_at(text, begin, c);
    if (len == 0 || !is_white_space(c)) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    char32_t c = 0;
    std::size_t len = decode_at(text, start, c);
    // The character must end exactly at `end`: for a space followed by a stray 0x80, the step back
    // reaches the space, but its length of 1 falls short, so both bytes stay.
    if (len == 0 || start + len != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool contains_white_space(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    const std::size_t len = decode_at(text, pos, c);
    if (len != 0 && is_white_space(c)) return true;
    // Advancing one byte past an undecodable one keeps the loop moving.
    pos += len == 0 ? 1 : len;
  }
  return false;
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank_pending = false;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    std::size_t len = decode_at(text, pos, c);
    if (len != 0 && is_white_space(c)) {
      // Leading white space sets nothing, as `out` is still empty, and a trailing run is never
      // written because no character follows it.
      blank_pending = !out.empty();
    } else {
      if (len == 0) len = 1;  // a byte that starts no character is kept as it is
      if (blank_pending) out += ' ';
      blank_pending = false;
      out.append(text.substr(pos, len));
    }
    pos += len;
  }
  return out;
}

std::optional<std::int64_t> parse_i64_strict(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  // Without this check "+-5" would pass, since from_chars would accept the second sign.
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // from_chars takes the minus sign itself, which keeps INT64_MIN in range.
  std::string_view number = negative ? text.substr(text.size() - digits.size() - 1) : digits;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // An overflow is reported through ec: 9223372036854775808 gives nothing, while
  // -9223372036854775808 parses.
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace nuvel
