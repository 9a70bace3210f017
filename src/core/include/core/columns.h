#pragma once
// A record reader's columns, written once: each entry is an expression of the
// SELECT list and the field it is read into. The select list is built from the
// table and a column's index is its place in it, so adding a field is one line
// and the list and the reads cannot drift apart.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/database.h"

namespace nuvel {

template <class Record>
struct Column {
  std::string_view expression;
  std::variant<std::int64_t Record::*, bool Record::*, std::string Record::*, std::optional<std::string> Record::*,
               std::optional<std::int64_t> Record::*>
      field;
};

// "a, b, c": the expressions of the table, for the SELECT whose rows it reads.
template <class Record, std::size_t N>
std::string select_list(const Column<Record> (&columns)[N]) {
  std::string list;
  for (const auto& column : columns) {
    if (!list.empty()) list += ", ";
    list += column.expression;
  }
  return list;
}

// Every column of the current row into its field, by the strict reads. The
// record may be reused from row to row: a text field keeps its buffer.
template <class Record, std::size_t N>
Result<void> read_columns(const Statement& row, const Column<Record> (&columns)[N], Record& record) {
  for (std::size_t i = 0; i < N; ++i) {
    NUVEL_TRY(std::visit([&](auto member) { return row.read(static_cast<int>(i), record.*member); }, columns[i].field));
  }
  return success();
}

// Every row the statement answers, one record each.
template <class Record, std::size_t N>
Result<std::vector<Record>> read_rows(Statement& stmt, const Column<Record> (&columns)[N]) {
  std::vector<Record> records;
  for (;;) {
    auto row = stmt.step();
    if (!row) return row.error();
    if (!*row) return records;
    NUVEL_TRY(read_columns(stmt, columns, records.emplace_back()));
  }
}

// The first row a query answers as a record; nothing when it answers none.
template <class Record, std::size_t N, class... A>
Result<std::optional<Record>> read_first_row(Database& db, std::string_view sql, const Column<Record> (&columns)[N],
                                             const A&... params) {
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind_all(params...));
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return std::optional<Record>();
  Record record;
  NUVEL_TRY(read_columns(*stmt, columns, record));
  return std::optional<Record>(std::move(record));
}

// Every row of a query without parameters, one record each.
template <class Record, std::size_t N>
Result<std::vector<Record>> read_rows(Database& db, std::string_view sql, const Column<Record> (&columns)[N]) {
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.error();
  return read_rows(*stmt, columns);
}

}  // namespace nuvel
