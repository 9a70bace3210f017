#pragma once
// One answer to a call, and the one way it is written for the page: the
// desktop bridge, the dev host and the tests all hand out the same text.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/json.h"
#include "core/result.h"

namespace nuvel {

// On success `json` is the JSON text of the value, on failure the error text
// as a JSON string.
struct Answer {
  bool ok;
  std::string json;
};
using Responder = std::function<void(Answer)>;

// Writes a body's success value as compact JSON in ASCII alone. Records
// provide `void to_json(nlohmann::ordered_json&, const Record&)` writing
// their fields in order.
template <class T>
std::string answer_json(const T& value) {
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return "null";
  } else {
    return dump_ascii(OrderedJson(value));
  }
}
template <class T>
std::string answer_json(const std::optional<T>& value) {
  return value ? answer_json(*value) : std::string("null");
}

inline Answer error_answer(const std::string& text) { return {false, dump_compact(Json(text))}; }

template <class T>
Answer to_answer(const Result<T>& result) {
  if (!result) return error_answer(result.error().text());
  if constexpr (std::is_void_v<T>) {
    return {true, "null"};
  } else {
    return {true, answer_json(result.value())};
  }
}
// An answer the body already wrote as JSON text, for long lists streamed
// straight from their query; handed on without building a tree or copying.
struct JsonText {
  std::string text;
};
inline Answer to_answer(Result<JsonText>&& result) {
  if (!result) return error_answer(result.error().text());
  return {true, std::move(result.value().text)};
}

// Buffers for long answers, handed back by the hosts once the text has gone
// out and given to the next long answer. A list of ten years' rows answers
// tens of megabytes; a fresh buffer that large comes straight from the
// kernel (the C library maps anything over 32 MB anew every time) and every
// page of it faults on the first write, which made list-growth's lists grow
// half as fast again as their queries. Two are kept, for two lists read at
// once; smaller buffers are left to the allocator, which reuses them anyway.
std::string take_answer_buffer(std::size_t capacity);
void give_back_answer_buffer(std::string&& text);

// The text the page receives: {"ok":VALUE} or {"err":TEXT}.
std::string answer_line(const Answer& answer);
// The same text made in the answer's own buffer when it has room for the
// few bytes around the value, as the long lists and the export leave: their
// answers run to tens of megabytes, and a copy of one into a fresh buffer
// costs as much again as writing it.
std::string answer_line(Answer&& answer);

}  // namespace nuvel
