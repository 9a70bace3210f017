#include "core/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace nuvel {
namespace {

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

static_assert(std::endian::native == std::endian::little, "plain_words reads the first byte of a word as its lowest");

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How many bytes from `s` on the escapers may copy unchanged without looking
// at each: none below U+0020, no quotation mark, no backslash, nothing
// outside ASCII, read a word of eight at a time up to the first byte that is
// none of these. Most of what they write (names, dates, identities, the
// rows' texts) is such runs, and a test per byte took a good part of writing
// a long list or a backup; so did walking a byte at a time up to an accent
// inside a word, or through the last bytes of a short text (a time, a kind),
// of which a list writes hundreds of thousands.
// The ASCII writer stops at U+007F as well.
template <bool kAscii = false>
std::size_t plain_words(const unsigned char* s, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto has_zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  // The bytes of `v` that need a look. A borrow marks bytes above a marked
  // one only, so the lowest mark (the first byte in memory, little-endian)
  // is one that does.
  const auto special = [&](std::uint64_t v) {
    // A byte below 0x20 or from 0x80 up, or one equal to '"' or '\\'.
    std::uint64_t marks =
        ((v - 0x20 * kOnes) & ~v) | v | has_zero_byte(v ^ ('"' * kOnes)) | has_zero_byte(v ^ ('\\' * kOnes));
    if constexpr (kAscii) marks |= has_zero_byte(v ^ (0x7F * kOnes));
    return marks & kHighs;
  };
  const auto first = [](std::uint64_t marks) { return static_cast<std::size_t>(__builtin_ctzll(marks)) / 8; };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, s + i, 8);
    if (const std::uint64_t marks = special(v)) return i + first(marks);
  }
  if (i == n) return n;
  // The last few bytes, in a word filled up with plain ones.
  std::uint64_t v = 'a' * kOnes;
  std::memcpy(&v, s + i, n - i);
  const std::uint64_t marks = special(v);
  return marks ? i + first(marks) : n;
}

constexpr char kHex[] = "0123456789abcdef";

void append_u_escape(std::string& out, unsigned unit) {
  const char escape[] = {
      '\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
  out.append(escape, sizeof escape);
}

// A well-formed sequence of `length` bytes as its code point.
unsigned code_point(const unsigned char* s, std::size_t length) {
  if (length == 2) return (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu);
  if (length == 3) return (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
  return (s[0] & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
}

}  // namespace

Utf8Step utf8_step(const unsigned char* s, std::size_t n, std::size_t i) {
  const unsigned char b0 = s[i];
  if (b0 < 0x80) return {1, 0, false};
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF)
    need = 1;
  else if (b0 == 0xE0)
    need = 2, lo = 0xA0;
  else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF)
    need = 2;
  else if (b0 == 0xED)
    need = 2, hi = 0x9F;  // no surrogates
  else if (b0 == 0xF0)
    need = 3, lo = 0x90;
  else if (b0 >= 0xF1 && b0 <= 0xF3)
    need = 3;
  else if (b0 == 0xF4)
    need = 3, hi = 0x8F;  // nothing above U+10FFFF
  else
    return {0, 1, false};
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= n) return {0, k, true};
    const unsigned char b = s[i + k];
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {0, k, false};
  }
  return {need + 1, 0, false};
}

std::string Utf8Fault::message() const {
  if (length == 0) return "incomplete utf-8 byte sequence from index " + std::to_string(index);
  return "invalid utf-8 sequence of " + std::to_string(length) + " bytes from index " + std::to_string(index);
}

std::optional<Utf8Fault> find_utf8_fault(std::string_view text) {
  const unsigned char* s = bytes(text);
  for (std::size_t i = 0; i < text.size();) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    Utf8Step step = utf8_step(s, text.size(), i);
    if (step.valid == 0) return Utf8Fault{i, step.incomplete ? 0 : step.bad};
    i += step.valid;
  }
  return std::nullopt;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const unsigned char* s = bytes(text);
  for (std::size_t i = 0; i < text.size();) {
    Utf8Step step = utf8_step(s, text.size(), i);
    if (step.valid) {
      out.append(text.data() + i, step.valid);
      i += step.valid;
    } else {
      out += kReplacement;
      i += step.bad;
    }
  }
  return out;
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  append_json_string_content(out, text);
  out += '"';
}

// How a string's content is escaped: once; with each backslash and
// quotation mark written escaped once more, for a literal that is itself the
// content of another; or once, in ASCII alone.
enum class Escape { kOnce, kTwice, kAscii };

template <Escape kMode>
void append_escaped(std::string& out, std::string_view text) {
  constexpr bool kTwice = kMode == Escape::kTwice;
  constexpr bool kAscii = kMode == Escape::kAscii;
  // Bytes from here up are not copied as they are (in ASCII, U+007F neither).
  constexpr unsigned char kPlainEnd = kAscii ? 0x7F : 0x80;
  const unsigned char* s = bytes(text);
  const std::size_t n = text.size();
  std::size_t plain = 0;  // start of the run of bytes copied unchanged
  for (std::size_t i = 0; i < n;) {
    i += plain_words<kAscii>(s + i, n - i);
    if (i == n) break;
    const unsigned char c = s[i];
    if (c >= 0x20 && c != '"' && c != '\\' && c < kPlainEnd) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      Utf8Step step = utf8_step(s, n, i);
      if (step.valid && !kAscii) {
        i += step.valid;
        continue;
      }
      out.append(text.data() + plain, i - plain);
      if (!step.valid) {
        out += kAscii ? std::string_view("\\ufffd") : kReplacement;
        i += step.bad;
      } else {
        const unsigned cp = code_point(s + i, step.valid);
        if (cp > 0xFFFF) {
          append_u_escape(out, 0xD7C0 + (cp >> 10));
          append_u_escape(out, 0xDC00 + (cp & 0x3FF));
        } else {
          append_u_escape(out, cp);
        }
        i += step.valid;
      }
      plain = i;
      continue;
    }
    out.append(text.data() + plain, i - plain);
    switch (c) {
      case '"': out += kTwice ? "\\\\\\\"" : "\\\""; break;
      case '\\': out += kTwice ? "\\\\\\\\" : "\\\\"; break;
      case '\b': out += kTwice ? "\\\\b" : "\\b"; break;
      case '\t': out += kTwice ? "\\\\t" : "\\t"; break;
      case '\n': out += kTwice ? "\\\\n" : "\\n"; break;
      case '\f': out += kTwice ? "\\\\f" : "\\f"; break;
      case '\r': out += kTwice ? "\\\\r" : "\\r"; break;
      default:
        out += kTwice ? "\\\\u00" : "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    plain = ++i;
  }
  out.append(text.data() + plain, n - plain);
}

void append_json_string_content(std::string& out, std::string_view text) { append_escaped<Escape::kOnce>(out, text); }

void append_json_string_ascii(std::string& out, std::string_view text) {
  out += '"';
  append_escaped<Escape::kAscii>(out, text);
  out += '"';
}

// One pass of what two would give: the escaping above, and each backslash
// and quotation mark it wrote escaped once more.
void append_json_string_content_twice(std::string& out, std::string_view text) {
  append_escaped<Escape::kTwice>(out, text);
}

}  // namespace nuvel
