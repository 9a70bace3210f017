#pragma once
// Turning the row objects of a backup document back into table rows. A
// document is outside input: its keys reach SQL only after they have been
// checked against the columns the table declares, always as quoted
// identifiers, and its values are always bound.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backup_rows.h"
#include "core/database.h"
#include "core/result.h"

namespace nuvel::transfer {

// The columns one table declares, read from the database once per merge.
struct TableColumns {
  std::string table;  // one of the system's fixed table names
  std::set<std::string, std::less<>> columns;

  // A key names a column only by the exact declared name; the implicit row
  // id names (rowid, oid, _rowid_) are never accepted.
  bool accepts(std::string_view key) const;
  // The answer for a key that names no column, worded as SQLite words it.
  Error unknown_column(std::string_view key) const;
};

Result<TableColumns> read_table_columns(Database& db, const std::string& table);

// "name" with every inner double quote doubled.
std::string quote_identifier(std::string_view name);

// Binds one value of a document's rows: null as NULL, booleans as 1/0,
// integers as INTEGER, larger unsigned ones and every other number as REAL,
// texts as TEXT, arrays and objects as their compact JSON text. A text is
// bound in place: the rows outlive every step of the statement that they are
// bound to.
Result<void> bind_row_value(Statement& stmt, int index, const RowValue& value);

// Inserts row objects into one table, leaving out the key `skip` when
// given. The statement is prepared again only when a row's keys differ
// from the row before's, as they never do between the rows of one exported
// table, and is held from one row to the next.
class RowInserter {
 public:
  explicit RowInserter(const TableColumns& table, std::string_view skip = {}) : table_(table), skip_(skip) {}
  // Inserts one row (skipped when it is not an object or is empty); answers
  // whether a row was inserted.
  Result<bool> insert(Database& db, const Row& row);

 private:
  bool same_keys(const Row& row) const;

  const TableColumns& table_;
  std::string skip_;
  std::vector<std::string> keys_;  // the held statement's columns, in order
  std::optional<Statement> stmt_;
};

// Inserts every row object of the list, one statement each, stopping at the
// first failure. The caller holds the transaction.
Result<std::uint64_t> insert_json_rows(Database& db, const TableColumns& table, std::span<const Row> rows);

// "legacy-" and 16 lower-case hex digits: SipHash-1-3 (keys 0, 0) of
// "legacy:" + table + ":" + id text, followed by the byte 0xFF. The same on
// every device and in every run.
std::string legacy_row_uuid(std::string_view table, std::string_view id_text);

// The legacy identifier a row object needs when it lacks a non-empty text
// `uuid`: from its "id" as compact JSON, or else from its position in the
// document's array. Nothing for a row that has a usable uuid or is no object.
std::optional<std::string> legacy_uuid_for(std::string_view table, const Row& row, std::size_t position);

// SipHash with `c` compression and `d` finalisation rounds.
std::uint64_t siphash(std::uint64_t k0, std::uint64_t k1, std::string_view data, int c, int d);

}  // namespace nuvel::transfer
