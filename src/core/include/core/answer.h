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

// Writes a body's success value as compact JSON. Records provide
// `void to_json(nlohmann::ordered_json&, const Record&)` writing their fields
// in order.
template <class T>
std::string answer_json(const T& value) {
  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return "null";
  } else {
    return dump_compact(OrderedJson(value));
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

// The text the page receives: {"ok":VALUE} or {"err":TEXT}.
std::string answer_line(const Answer& answer);

}  // namespace nuvel
