/*
 * Converts bytes to Base64 text and back, three bytes to four characters, through a 24-bit value
 * `v`. The decoder accepts only the padded canonical spelling, so each byte string has exactly one
 * text that decodes to it.
 */
#include "core/base64.h"

#include <cstdint>

namespace nuvel {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string encode_base64(std::string_view data) {
  std::string out;
  // Rounds up to whole groups before multiplying: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((data.size() + 2) / 3 * 4);
  const auto* s = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{s[i]} << 16) | (std::uint32_t{s[i + 1]} << 8) | s[i + 2];
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    // The missing bytes count as zero. A lone "M" (0x4D) gives v = 0x4D0000, indexes 19 and 16,
    // and the text "TQ==".
    std::uint32_t v = std::uint32_t{s[i]} << 16;
    if (rest == 2) v |= std::uint32_t{s[i + 1]} << 8;
    out += kBase64Alphabet[v >> 18];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Looks at the last two characters only; a "=" anywhere else reaches base64_value and is
  // refused.
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t data_chars = last ? 4 - padding : 4;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      int d = 0;
      if (k < data_chars) {
        d = base64_value(static_cast<unsigned char>(text[i + k]));
        if (d < 0) return std::nullopt;
      }
      // Padding positions shift in zeros, so the bytes sit at the same bits of `v` in a short
      // group as in a full one.
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    // Canonical form only: the bits the padding stands for must be zero.
    if (padding == 2 && last && (v & 0xFFFF) != 0) return std::nullopt;
    // "TWE=" gives 0x4D6100 and passes; "TWF=" gives 0x4D6140, whose low byte is 0x40, and is
    // refused.
    if (padding == 1 && last && (v & 0xFF) != 0) return std::nullopt;
    out += static_cast<char>(v >> 16);
    if (data_chars > 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (data_chars > 3) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace nuvel
