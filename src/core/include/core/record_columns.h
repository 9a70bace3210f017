#pragma once
// A record answered as it is read: its answer fields are the columns of its
// reader, each under the name its column has in the SELECT (the alias after
// " AS ", else the expression itself, a bare column), in the answer's order
// of them. A column added to the reader is answered too, so the two cannot
// drift apart.
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "core/columns.h"
#include "core/record_json.h"

namespace nuvel {

// The name of the result column of a SELECT list expression.
constexpr std::string_view result_column_name(std::string_view expression) {
  const auto as = expression.rfind(" AS ");
  return as == std::string_view::npos ? expression : expression.substr(as + 4);
}

namespace record_columns {

// Whether `order` names each of the first n columns once.
template <std::size_t N>
constexpr bool is_permutation(const std::size_t (&order)[N], std::size_t n) {
  if (N != n) return false;
  std::array<bool, N> seen{};
  for (std::size_t at : order) {
    if (at >= N || seen[at]) return false;
    seen[at] = true;
  }
  return true;
}

template <const auto& columns, const auto& order, std::size_t... I>
constexpr auto fields(std::index_sequence<I...>) {
  static_assert(is_permutation(order, std::size(columns)), "the answer order names each column once");
  return std::tuple{Field{result_column_name(columns[order[I]].expression),
                          std::get<columns[order[I]].field.index()>(columns[order[I]].field)}...};
}

}  // namespace record_columns

// The answer fields of the record that `columns` reads, `order` giving each
// field's column, for fields_to_json and append_fields_json.
template <const auto& columns, const auto& order>
inline constexpr auto kColumnFields =
    record_columns::fields<columns, order>(std::make_index_sequence<std::size(columns)>{});

}  // namespace nuvel
