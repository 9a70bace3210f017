#pragma once
// One JSON library and one way to write answers: compact, records with their
// fields in declaration order (ordered_json), maps in ascending byte order of
// their keys (std::map), invalid UTF-8 replaced rather than thrown on.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/utf8.h"

namespace nuvel {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

inline constexpr int kMaxJsonDepth = 128;

template <class J>
std::string dump_compact(const J& value) {
  return value.dump(-1, ' ', false, J::error_handler_t::replace);
}

// The same text in ASCII alone, for the answers the page reads: every
// character from U+007F up as \uXXXX (append_json_string_ascii).
template <class J>
std::string dump_ascii(const J& value) {
  return value.dump(-1, ' ', true, J::error_handler_t::replace);
}

// Parses a JSON text, refusing more than `max_depth` levels of nesting;
// nothing on any failure.
std::optional<Json> parse_json(std::string_view text, int max_depth = kMaxJsonDepth);
// The same parse, answering the reader's own description of what it met.
Result<Json> parse_json_reporting(std::string_view text, int max_depth = kMaxJsonDepth);

template <class T>
OrderedJson json_or_null(const std::optional<T>& value) {
  return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

}  // namespace nuvel
