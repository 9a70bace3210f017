#pragma once
// A record's answer fields, written once: each entry is a key of the JSON
// object and the member it comes from, in answer order. Both writers read
// the same list: to_json (for an answer built as a JSON tree) and the text
// written straight into a long list answer, so the two cannot drift apart.
// The text is ASCII alone, as every answer the page reads.
#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json.h"
#include "core/utf8.h"

namespace nuvel {

template <class Record, class T>
struct Field {
  std::string_view key;
  T Record::*member;
};

// The fields of one record, in answer order.
template <class Record, class... T>
using Fields = std::tuple<Field<Record, T>...>;

namespace record_json {

template <class T>
OrderedJson value(const T& v) {
  return OrderedJson(v);
}
template <class T>
OrderedJson value(const std::optional<T>& v) {
  return json_or_null(v);
}

inline void append(std::string& out, bool v) { out += v ? "true" : "false"; }
template <std::integral T>
void append(std::string& out, T v) {
  out += std::to_string(v);
}
inline void append(std::string& out, const std::string& v) { append_json_string_ascii(out, v); }
template <class T>
void append(std::string& out, const std::optional<T>& v) {
  if (v)
    append(out, *v);
  else
    out += "null";
}
inline void append(std::string& out, const std::vector<std::string>& v) {
  out += '[';
  for (const auto& item : v) {
    if (out.back() != '[') out += ',';
    append_json_string_ascii(out, item);
  }
  out += ']';
}
inline void append(std::string& out, const std::map<std::string, std::string>& v) {
  out += '{';
  for (const auto& [key, item] : v) {
    if (out.back() != '{') out += ',';
    append_json_string_ascii(out, key);
    out += ':';
    append_json_string_ascii(out, item);
  }
  out += '}';
}

}  // namespace record_json

// The record as a JSON object; an absent optional field is null, so the page
// always finds every key.
template <class Record, class... T>
void fields_to_json(OrderedJson& j, const Record& record, const Fields<Record, T...>& fields) {
  j = OrderedJson::object();
  std::apply([&](const auto&... f) { ((j[std::string(f.key)] = record_json::value(record.*f.member)), ...); }, fields);
}

// The same object as compact JSON text, appended to `out`: exactly what
// dump_ascii gives for fields_to_json's object.
template <class Record, class... T>
void append_fields_json(std::string& out, const Record& record, const Fields<Record, T...>& fields) {
  out += '{';
  bool first = true;
  std::apply(
      [&](const auto&... f) {
        ((out += first ? "" : ",", first = false, append_json_string_ascii(out, f.key), out += ':',
          record_json::append(out, record.*f.member)),
         ...);
      },
      fields);
  out += '}';
}

}  // namespace nuvel
