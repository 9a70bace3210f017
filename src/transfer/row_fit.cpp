/*
 * Judges incoming cells against the declared columns before anything is written. RowFit resolves a
 * row's keys to columns in look_up and reuses the result for following rows that share the same
 * key list, so mostly only the values are checked, through value_fits.
 */
#include "row_fit.h"

#include <cmath>

#include "core/text.h"

namespace nuvel::transfer {

bool value_fits(const SyncedColumn& column, const RowValue& value) {
  using Kind = RowValue::Kind;
  // A primary key may be NULL even when marked not null: SQLite fills a NULL INTEGER PRIMARY KEY
  // with a new row id.
  if (value.kind == Kind::null) return !column.not_null || column.primary_key;
  if (column.type == ColumnType::text) return true;
  switch (value.kind) {
    case Kind::boolean:
    case Kind::integer: return true;
    // SQLite keeps a real that is a whole number strictly inside the 64-bit
    // range as that integer, and any other as a real.
    case Kind::real:
      // 3.0 passes and 3.5 does not. Both bounds are exclusive, so -2^63 is refused as well.
      return std::isfinite(value.real) && std::trunc(value.real) == value.real && value.real > -0x1p63 &&
             value.real < 0x1p63;
    case Kind::text: return parse_i64_strict(value.text()).has_value();
    case Kind::big_unsigned:
    case Kind::nested:
    case Kind::null: break;
  }
  return false;
}

// Skipped and unknown keys get a null column and are not judged. Comparing the two counts relies
// on a row naming each key once.
void RowFit::look_up(const Row& row) {
  keys_.clear();
  columns_.clear();
  std::size_t required_given = 0;
  for (const RowCell cell : row) {
    keys_.push_back(cell.key);
    const SyncedColumn* column = cell.key == skip_ ? nullptr : table_.column(cell.key);
    columns_.push_back(column);
    if (column && column->required()) ++required_given;
  }
  std::size_t required = 0;
  for (const SyncedColumn& column : table_.columns) required += column.required();
  gives_required_ = required_given == required;
}

// Key lists are compared by address, not by text, so the key texts must stay in place between
// calls. Equal texts stored elsewhere only cost another look-up.
bool RowFit::fits(const Row& row, bool inserting) {
  bool same = row.size() == keys_.size();
  for (std::size_t i = 0; same && i < keys_.size(); ++i)
    same = row.key(i).data() == keys_[i].data() && row.key(i).size() == keys_[i].size();
  if (!same) look_up(row);
  // An update may leave out required columns, since the local row already has them.
  if (inserting && !gives_required_) return false;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] && !value_fits(*columns_[i], row.value(i))) return false;
  return true;
}

}  // namespace nuvel::transfer
