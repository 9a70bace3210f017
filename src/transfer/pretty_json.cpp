/*
 * Appends JSON text to a string the caller owns, piece by piece through the writer or as a whole
 * tree through write_pretty_json. Every key and value first passes through before_value, which
 * writes the separator still owed, so callers never add commas or line breaks. The stack
 * has_items_ gives both the indent and whether a comma is due, and after_key_ lets a value follow
 * its key on the same line. Calls must be balanced: a key is followed by exactly one value, and
 * each begin by its end.
 */
#include "pretty_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/utf8.h"

namespace nuvel::transfer {
namespace {

// The buffer cannot run out: the longest 64-bit integer, -9223372036854775808, has 20 characters.
void append_integer(std::string& out, auto value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

// Recurses once per nesting level, so the depth of the value is also the depth of the call stack.
// Members are written in the order the object yields them; nothing is sorted here.
void write_value(PrettyJsonWriter& w, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      w.begin_object();
      for (const auto& [k, v] : value.items()) {
        w.key(k);
        write_value(w, v);
      }
      w.end_object();
      return;
    case Json::value_t::array:
      w.begin_array();
      for (const auto& v : value) write_value(w, v);
      w.end_array();
      return;
    case Json::value_t::string: w.string(value.get_ref<const std::string&>()); return;
    case Json::value_t::boolean: w.boolean(value.get<bool>()); return;
    case Json::value_t::number_integer: w.integer(value.get<std::int64_t>()); return;
    // Kept apart from the signed case because a value above INT64_MAX would turn negative there.
    case Json::value_t::number_unsigned: w.unsigned_integer(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: w.real(value.get<double>()); return;
    default: w.null(); return;
  }
}

}  // namespace

// The shortest digits that read back to the same double, laid out as a
// number with a fraction for magnitudes in 1e-5..1e16 and with an exponent
// beyond: a whole number keeps ".0" so a reader can tell a real from an
// integer.
void append_json_real(std::string& out, double value) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));  // [-]d[.ddd]e(+|-)dd
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_at + 1);
  // std::from_chars takes a leading minus but rejects a plus.
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  const int length = static_cast<int>(digits.size());
  const int kk = exponent + 1;  // 10^(kk-1) <= |value| < 10^kk
  const int k = kk - length;    // |value| = digits * 10^k
  // 1500 arrives as 1.5e+03: digits "15", kk 4, k 2, so two zeros are added, giving 1500.0. Zero
  // has the single digit "0" and kk 1, and comes out as 0.0.
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    // The point falls inside the digits: 12.5 has digits "125" and kk 2, giving "12", the point
    // and "5".
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out += '.';
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    // 0.00012 has digits "12" and kk -3, so three zeros go between the point and the digits.
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    // One digit stands before the point, and the exponent has neither a plus nor padding: 1e16
    // gives 1e16, 0.00000015 gives 1.5e-7.
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    append_integer(out, kk - 1);
  }
}

// The writer keeps a reference, so the string must outlive it. A negative depth counts as 0, since
// the cast would otherwise make it enormous.
PrettyJsonWriter::PrettyJsonWriter(std::string& out, int base_depth)
    : out_(out), base_depth_(static_cast<std::size_t>(std::max(base_depth, 0))) {}

// A comma, a line break and indents, so that a separator is one append.
constexpr std::string_view kBreak = ",\n                                                                ";

void PrettyJsonWriter::newline_indent(std::size_t depth) {
  const std::size_t width = 2 * depth;
  if (width + 2 <= kBreak.size()) {
    // Starts at 1 to leave out the comma: depth 2 takes five characters, the line break and four
    // spaces.
    out_.append(kBreak.substr(1, 1 + width));
  } else {
    out_ += '\n';
    out_.append(width, ' ');
  }
}

// Must run exactly once before each key or value. A value after a key gets nothing, since the key
// already wrote the separator and marked the container as non-empty.
void PrettyJsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A value outside any container has no separator, even with a base depth.
  if (has_items_.empty()) return;
  unsigned char& has_items = has_items_.back();
  const std::size_t width = 2 * (base_depth_ + has_items_.size());
  if (width + 2 <= kBreak.size()) {
    // One append: the comma (after the first item), the line break, the indent.
    out_.append(kBreak.data() + (has_items ? 0 : 1), width + (has_items ? 2 : 1));
  } else {
    if (has_items) out_ += ',';
    newline_indent(base_depth_ + has_items_.size());
  }
  has_items = 1;
}

// The separator comes before the push, so that the bracket is indented and counted as an item of
// the enclosing container.
void PrettyJsonWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  has_items_.push_back(0);
}

// Needs an open container. Popping first puts the closing bracket at the parent's indent, and a
// container without items closes on the same line.
void PrettyJsonWriter::close(char bracket) {
  const bool had_items = has_items_.back() != 0;
  has_items_.pop_back();
  if (had_items) newline_indent(base_depth_ + has_items_.size());
  out_ += bracket;
}

void PrettyJsonWriter::begin_object() { open('{'); }
void PrettyJsonWriter::end_object() { close('}'); }
void PrettyJsonWriter::begin_array() { open('['); }
void PrettyJsonWriter::end_array() { close(']'); }

void PrettyJsonWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += ": ";
  after_key_ = true;
}

void PrettyJsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void PrettyJsonWriter::integer(std::int64_t value) {
  before_value();
  append_integer(out_, value);
}

void PrettyJsonWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  append_integer(out_, value);
}

void PrettyJsonWriter::real(double value) {
  before_value();
  append_json_real(out_, value);
}

void PrettyJsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void PrettyJsonWriter::null() {
  before_value();
  out_ += "null";
}

// The base depth to give another writer whose output is to be passed to raw_value here, so that
// its inner lines and closing bracket line up.
std::size_t PrettyJsonWriter::depth() const { return base_depth_ + has_items_.size(); }

// Only the separator is added; the text is neither escaped, checked nor indented again.
void PrettyJsonWriter::raw_value(std::string_view text) {
  before_value();
  out_ += text;
}

std::string write_pretty_json(const Json& value) {
  std::string out;
  PrettyJsonWriter w(out);
  write_value(w, value);
  return out;
}

void append_json_integer(std::string& out, std::int64_t value) { append_integer(out, value); }

}  // namespace nuvel::transfer
