#pragma once
// Whether an incoming row can be stored as it is: a document is outside
// input, and a cell that its column cannot hold (a text or a fraction in an
// integer column, NULL where the column needs a value) would be stored as
// it came and make every reader of the table fail, here and on every device
// this one syncs with. Such a row is left out and counted.
#include <cstddef>
#include <string_view>
#include <vector>

#include "backup_rows.h"
#include "core/synced_tables.h"

namespace nuvel::transfer {

// Whether the value, stored in the column, reads back as the column's type.
// An integer column takes an integer, a boolean (stored as 1 or 0), a whole
// real within the 64-bit range and a text of a plain decimal integer (both
// of which SQLite stores as that integer); a text column takes any value
// but NULL, since SQLite stores numbers there as their text. NULL fits a
// column that may hold it.
bool value_fits(const SyncedColumn& column, const RowValue& value);

// Checks the rows of one table, each list of keys looked up once.
class RowFit {
 public:
  // `skip` names a key that is never written (a merge's "id").
  explicit RowFit(const SyncedTable& table, std::string_view skip = {}) : table_(table), skip_(skip) {}

  // Whether every cell fits its column and, for a row to be inserted, every
  // column that needs a value has one. A key that names no column of the
  // table is left to the statement, which refuses it.
  bool fits(const Row& row, bool inserting);

 private:
  void look_up(const Row& row);

  const SyncedTable& table_;
  std::string_view skip_;
  // The last list of keys (views where the row holds them: rows that share
  // a list share these), the column of each (null for a key that names
  // none), and whether it gives every column an insert needs.
  std::vector<std::string_view> keys_;
  std::vector<const SyncedColumn*> columns_;
  bool gives_required_ = false;
};

}  // namespace nuvel::transfer
