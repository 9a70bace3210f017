#pragma once
// The one pretty JSON writer that every backup, local-backup and sync-file
// text goes through, so two writers can never disagree on the form that
// peers and older files rely on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace nuvel::transfer {

// Writes JSON by these fixed rules: two-space indent; members and elements on
// lines of their own; "[]" and "{}" for empty containers; strings with only
// the quotation mark, backslash and U+0000..U+001F escaped (\b \t \n \f \r,
// else \u00xx) and ill-formed UTF-8 replaced; integers in decimal; reals in
// the shortest form that reads back to the same double, with ".0" after a
// whole number and an exponent outside 1e-5..1e16; non-finite reals as null.
// The caller gives object keys in ascending byte order.
class PrettyJsonWriter {
 public:
  // `base_depth` lets a fragment be written for a place that deep in a
  // larger document.
  explicit PrettyJsonWriter(std::string& out, int base_depth = 0);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void string(std::string_view text);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void real(double value);
  void boolean(bool value);
  void null();
  // A value already written by these rules for this depth.
  void raw_value(std::string_view text);
  // How many containers are open, counting the base depth.
  std::size_t depth() const;

 private:
  void open(char bracket);
  void close(char bracket);
  void before_value();
  void newline_indent(std::size_t depth);

  std::string& out_;
  std::size_t base_depth_;
  std::vector<unsigned char> has_items_;  // one per open container: whether it has items yet
  bool after_key_ = false;
};

void append_json_real(std::string& out, double value);

// The whole value by the writer's rules; object keys come sorted from Json.
std::string write_pretty_json(const Json& value);

void append_json_integer(std::string& out, std::int64_t value);

}  // namespace nuvel::transfer
