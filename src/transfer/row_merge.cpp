#include "row_merge.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "merge_rows.h"
#include "row_fit.h"

namespace nuvel::transfer {
namespace {

// The WebDAV pin belongs with this device's WebDAV address: another device's
// pin names another device's server. A focus session runs on the device it
// was started on: another device's stored round must not resume here.
constexpr std::array<std::string_view, 10> kLocalOnlySettings = {
    "sync_carpeta",       "sync_webdav_url",     "sync_auto_activo",    "sync_webdav_activo",
    "tema_ultimo_valido", "sync_ultimo_resumen", "sync_webdav_usuario", "respaldo_local_ultimo_dia",
    "sync_webdav_huella", "sesion_vuro_activa"};

// Overwrites the local row with every incoming column but "id" and the
// identity, the incoming updated_at among them, so the update trigger keeps
// the sender's change time. The trigger stamps the current time on an update
// that writes the time the row has, so a row that wins a tie of equal times
// is written with no time first and given its own after.
Result<void> update_row(Database& db, const SyncedTable& table, const TableColumns& columns, const Row& row,
                        std::string_view identity, bool same_time) {
  std::string assignments;
  int n = 0;
  const RowValue* time = nullptr;
  for (const RowCell cell : row) {
    if (cell.key == "id" || cell.key == table.identity()) continue;
    // Worded as SQLite words an unknown column in an UPDATE.
    if (!columns.accepts(cell.key)) return Error("no such column: " + std::string(cell.key));
    if (n > 0) assignments += ", ";
    assignments += quote_identifier(cell.key) + " = ?" + std::to_string(++n);
    if (cell.key == "updated_at") time = &cell.value;
  }
  if (n == 0) return success();
  auto stmt = db.prepare(std::string("UPDATE ") + table.name + " SET " + assignments + " WHERE " + table.identity() +
                         " = ?" + std::to_string(n + 1));
  if (!stmt) return stmt.error();
  int index = 0;
  for (const RowCell cell : row) {
    if (cell.key == "id" || cell.key == table.identity()) continue;
    if (same_time && &cell.value == time) {
      NUVEL_TRY(stmt->bind(++index, nullptr));
    } else {
      NUVEL_TRY(bind_row_value(*stmt, ++index, cell.value));
    }
  }
  NUVEL_TRY(stmt->bind(n + 1, identity));
  NUVEL_TRY(stmt->run());
  if (!same_time || !time) return success();
  auto restore =
      db.prepare(std::string("UPDATE ") + table.name + " SET updated_at = ?1 WHERE " + table.identity() + " = ?2");
  if (!restore) return restore.error();
  NUVEL_TRY(bind_row_value(*restore, 1, *time));
  NUVEL_TRY(restore->bind(2, identity));
  return restore->run();
}

// The row as a new local row stores it: a session without a task uuid
// points at no task rather than at whatever the sender's task id names here.
Row row_to_insert(const Row& row, const RowMergeOptions& options, RowCopy& copy) {
  if (options.orphan_task_id && row.find("task_id") && !row.text("task_uuid"))
    return copy.with(row, "task_id", RowValue::of_integer(*options.orphan_task_id));
  return row;
}

// Texts looked up by a view of them.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Every query of local rows here answers "rowid, *", so one map from an
// incoming key to its cell serves them all.
std::string local_rows_sql(const SyncedTable& table, std::string_view where) {
  return std::string("SELECT rowid, * FROM ") + table.name + " " + std::string(where);
}

// Where each column of the local rows' layout is, by name.
class Layout {
 public:
  void read(const Statement& stmt) {
    if (!by_name_.empty()) return;
    // Column 0 is the row id, which SQLite may name after the table's id.
    for (int c = 1; c < stmt.column_count(); ++c) by_name_.emplace(stmt.column_name(c), c);
  }
  // The cell of a column, or -1.
  int at(std::string_view name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? -1 : found->second;
  }

 private:
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> by_name_;
};

// The order in which two versions of a row stand when their change times
// are equal, the same on every device: cell by cell in key order, NULL
// before numbers (by value) before texts (by their bytes). A BLOB counts as
// NULL, as the export writes it. An incoming value reads as the column will
// hold it: a boolean as 1 or 0, an array or object as its compact text.
int rank_of(const RowValue& v) {
  switch (v.kind) {
    case RowValue::Kind::null: return 0;
    case RowValue::Kind::text:
    case RowValue::Kind::nested: return 2;
    default: return 1;
  }
}

int rank_of_cell(int type) { return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 1 : type == SQLITE_TEXT ? 2 : 0; }

template <class T>
int order(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// Incoming against local: below 0 when the incoming value comes first.
int compare_cell(const RowValue& v, sqlite3_value* local) {
  const int type = sqlite3_value_type(local);
  const int rank = rank_of(v);
  if (const int by_rank = order(rank, rank_of_cell(type))) return by_rank;
  if (rank == 2) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(local));
    const std::string_view theirs(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(local)));
    const int by_bytes = v.text().compare(theirs);
    return by_bytes < 0 ? -1 : by_bytes > 0 ? 1 : 0;
  }
  if (rank == 0) return 0;
  if (type == SQLITE_INTEGER && (v.kind == RowValue::Kind::integer || v.kind == RowValue::Kind::boolean))
    return order(v.kind == RowValue::Kind::boolean ? std::int64_t{v.boolean} : v.integer,
                 static_cast<std::int64_t>(sqlite3_value_int64(local)));
  // Wide enough to hold every 64-bit integer exactly.
  const long double mine = v.kind == RowValue::Kind::real           ? v.real
                           : v.kind == RowValue::Kind::big_unsigned ? static_cast<long double>(v.big_unsigned)
                           : v.kind == RowValue::Kind::boolean      ? v.boolean
                                                                    : static_cast<long double>(v.integer);
  const long double theirs =
      type == SQLITE_INTEGER ? static_cast<long double>(sqlite3_value_int64(local)) : sqlite3_value_double(local);
  return order(mine, theirs);
}

// Compares an incoming row with the local row of its identity over the
// incoming keys that name a local column, the local id and the identity
// aside: an update changes nothing else.
class RowOrder {
 public:
  RowOrder(const Layout& layout, const SyncedTable& table) : layout_(layout), identity_(table.identity()) {}

  int compare(const Row& row, sqlite3_stmt* local) {
    bool same = row.size() == keys_.size();
    for (std::size_t i = 0; same && i < keys_.size(); ++i)
      same = row.key(i).data() == keys_[i].data() && row.key(i).size() == keys_[i].size();
    if (!same) {
      keys_.clear();
      cells_.clear();
      for (const RowCell cell : row) {
        keys_.push_back(cell.key);
        cells_.push_back(cell.key == "id" || cell.key == identity_ ? -1 : layout_.at(cell.key));
      }
    }
    for (std::size_t i = 0; i < cells_.size(); ++i)
      if (cells_[i] >= 0)
        if (const int by_cell = compare_cell(row.value(i), sqlite3_column_value(local, cells_[i]))) return by_cell;
    return 0;
  }

 private:
  const Layout& layout_;
  std::string_view identity_;
  std::vector<std::string_view> keys_;
  std::vector<int> cells_;
};

// The text of a cell that holds one. Read through the cell's value: each
// call on the statement takes the connection's lock, and this runs for every
// row of a merge.
std::optional<std::string_view> cell_text(sqlite3_stmt* stmt, int column) {
  if (column < 0) return std::nullopt;
  sqlite3_value* value = sqlite3_column_value(stmt, column);
  if (sqlite3_value_type(value) != SQLITE_TEXT) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// The same, the empty text for a cell that holds none.
std::string_view text_of(sqlite3_stmt* stmt, int column) {
  return cell_text(stmt, column).value_or(std::string_view());
}

// The local rows of one table, read once in their stored order. A document
// lists a table's rows in the order the exporting device stored them, so
// the next local row is mostly the one asked for and a merge into an equal
// folder reads each row once, where it lies; a row asked for out of turn is
// found through an index of the identities, read at the first such row, and
// the reading goes on from there. Only read while nothing is written.
class LocalScan {
 public:
  LocalScan(Database& db, const SyncedTable& table, Layout& layout) : db_(db), table_(table), layout_(layout) {}

  // Moves to the row of that identity; false when there is none. The row's
  // cells stay readable until the next call.
  Result<bool> find(std::string_view identity) {
    if (!stmt_) {
      auto stmt = db_.prepare(local_rows_sql(table_, "WHERE rowid >= ?1 ORDER BY rowid"));
      if (!stmt) return stmt.error();
      stmt_.emplace(std::move(*stmt));
      layout_.read(*stmt_);
      identity_ = layout_.at(table_.identity());
      time_ = table_.has_updated_at() ? layout_.at("updated_at") : -1;
      NUVEL_TRY(seek(std::numeric_limits<std::int64_t>::min()));
    } else if (consumed_ && has_row_) {
      NUVEL_TRY(step());
    }
    if (has_row_ && cell_text(stmt_->raw(), identity_) == identity) {
      consumed_ = true;
      return true;
    }
    if (!indexed_) NUVEL_TRY(index());
    const auto found = rowids_.find(identity);
    if (found == rowids_.end()) return false;
    NUVEL_TRY(seek(found->second));
    consumed_ = true;
    return has_row_;
  }

  // The found row's change time, the empty text when it has none.
  std::string_view time() const { return text_of(stmt_->raw(), time_); }
  sqlite3_stmt* row() const { return stmt_->raw(); }

 private:
  Result<void> step() {
    auto row = stmt_->step();
    if (!row) return row.error();
    has_row_ = *row;
    consumed_ = false;
    return success();
  }

  Result<void> seek(std::int64_t rowid) {
    sqlite3_reset(stmt_->raw());
    NUVEL_TRY(stmt_->bind(1, rowid));
    return step();
  }

  // The first row of an identity wins, as a query by identity finds it.
  Result<void> index() {
    indexed_ = true;
    auto stmt = db_.prepare(std::string("SELECT ") + table_.identity() + ", rowid FROM " + table_.name);
    if (!stmt) return stmt.error();
    struct Entry {
      std::size_t at, size;
      std::int64_t rowid;
    };
    std::vector<Entry> entries;
    for (;;) {
      auto row = stmt->step();
      if (!row) return row.error();
      if (!*row) break;
      if (stmt->column_type(0) != SQLITE_TEXT) continue;
      const std::string_view identity = text_of(stmt->raw(), 0);
      entries.push_back({identities_.size(), identity.size(), sqlite3_column_int64(stmt->raw(), 1)});
      identities_.append(identity);
    }
    // Views only once the texts no longer move.
    rowids_.reserve(entries.size());
    for (const Entry& e : entries) rowids_.emplace(std::string_view(identities_).substr(e.at, e.size), e.rowid);
    return success();
  }

  Database& db_;
  const SyncedTable& table_;
  Layout& layout_;
  std::optional<Statement> stmt_;
  int identity_ = -1;
  int time_ = -1;
  bool has_row_ = false;
  bool consumed_ = false;
  bool indexed_ = false;
  std::string identities_;  // one after the other
  std::unordered_map<std::string_view, std::int64_t> rowids_;
};
// The identities of the table's recorded deletions.
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

Result<TextSet> deleted_identities(Database& db, const SyncedTable& table) {
  auto stmt = db.prepare(std::string("SELECT uuid FROM ") + kTombstonesTable + " WHERE tabla = ?1");
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind(1, table.name));
  TextSet out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) return out;
    if (stmt->column_type(0) == SQLITE_TEXT) out.emplace(text_of(stmt->raw(), 0));
  }
}

}  // namespace

bool is_local_only_setting(std::string_view key) {
  return std::find(kLocalOnlySettings.begin(), kLocalOnlySettings.end(), key) != kLocalOnlySettings.end();
}

std::string_view change_time(const Row& row, std::string_view key) {
  return row.text(key).value_or(std::string_view());
}

Result<std::optional<std::string>> query_time(Statement& stmt) {
  auto row = stmt.step();
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  if (stmt.column_type(0) != SQLITE_TEXT) return std::optional<std::string>(std::string());
  auto text = stmt.text(0);
  if (!text) return text.error();
  return std::optional<std::string>(std::move(*text));
}

Result<std::optional<std::string>> local_row_time(Database& db, const SyncedTable& table, const std::string& identity) {
  const std::string sql = std::string("SELECT ") + (table.has_updated_at() ? "COALESCE(updated_at, '')" : "''") +
                          " FROM " + table.name + " WHERE " + table.identity() + " = ?1";
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind(1, identity));
  return query_time(*stmt);
}

Result<std::optional<std::string>> local_tombstone_time(Database& db, std::string_view table,
                                                        const std::string& identity) {
  auto stmt = db.prepare("SELECT borrado_at FROM tombstones WHERE tabla = ?1 AND uuid = ?2");
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind_all(table, identity));
  return query_time(*stmt);
}

namespace {

// What becomes of one incoming row: its identity's recorded deletion lifted,
// and the row inserted or written over the local one.
struct Decision {
  enum Write : std::uint8_t { none, insert, update } write = none;
  bool lift = false;
  bool same_time = false;  // an update that wins a tie of equal change times
};

// An incoming row kept for the writing pass with what the read pass decided
// for it, or with nothing when the writing pass must ask the database as it
// is by then.
struct Action {
  Row row;  // kept while the document lives
  std::optional<Decision> decided;
};

// The merge of one row whose identity this merge already wrote or that a
// local deletion names, asked of the database as it is now.
class RowByRow {
 public:
  RowByRow(Database& db, const SyncedTable& table, Layout& layout)
      : db_(db), table_(table), order_(layout, table), layout_(layout) {}

  Result<Decision> decide(const Row& row, std::string_view identity, std::string_view incoming) {
    Decision d;
    const std::string id(identity);
    auto deleted_at = local_tombstone_time(db_, table_.name, id);
    if (!deleted_at) return deleted_at.error();
    // A deletion holds unless the row changed strictly after it; a row that
    // did lifts it, whether or not the local row then takes the change.
    if (*deleted_at) {
      if (!table_.has_updated_at() || !(**deleted_at < incoming)) return d;
      d.lift = true;
    }
    auto local = local_row_time(db_, table_, id);
    if (!local) return local.error();
    if (!*local) {
      d.write = Decision::insert;
    } else if (table_.has_updated_at()) {
      if (**local < incoming) {
        d.write = Decision::update;
      } else if (**local == incoming) {
        auto stmt = db_.prepare(local_rows_sql(table_, std::string("WHERE ") + table_.identity() + " = ?1"));
        if (!stmt) return stmt.error();
        layout_.read(*stmt);
        NUVEL_TRY(stmt->bind(1, id));
        auto found = stmt->step();
        if (!found) return found.error();
        if (*found && order_.compare(row, stmt->raw()) > 0) d.write = Decision::update;
        d.same_time = true;
      }
    }
    return d;
  }

 private:
  Database& db_;
  const SyncedTable& table_;
  RowOrder order_;
  Layout& layout_;
};

// The read pass: each row against the local row of its identity, as it is
// before this merge writes anything. A row whose identity has a local
// deletion, or that an earlier row of the document writes, is left to the
// writing pass, which asks the database as it is by then.
Result<std::vector<Action>> read_pass(Database& db, const SyncedTable& table, RowCursor& rows,
                                      const RowMergeOptions& options, Layout& layout) {
  const bool is_settings = table.kind == TableKind::settings;
  KeyLookup identity_of(table.identity());
  KeyLookup change_time_of("updated_at");
  LocalScan local(db, table, layout);
  RowOrder order(layout, table);
  std::optional<TextSet> deleted;
  std::unordered_set<std::string_view> written;
  std::vector<Action> actions;
  while (const Row* next = rows.next()) {
    const Row& row = *next;
    if (!row.is_object() || row.empty()) continue;
    if (options.newest)
      if (const std::optional<std::string_view> time = change_time_of.text(row)) options.newest->see(*time);
    const std::optional<std::string_view> id_value = identity_of.text(row);
    if (!id_value) continue;
    const std::string_view identity = *id_value;
    if (is_settings && is_local_only_setting(identity)) continue;
    if (!deleted) {
      auto read = deleted_identities(db, table);
      if (!read) return read.error();
      deleted = std::move(*read);
    }
    if ((!written.empty() && written.count(identity)) || (!deleted->empty() && deleted->count(identity))) {
      actions.push_back({rows.keep(), std::nullopt});
      written.insert(identity);
      continue;
    }
    auto found = local.find(identity);
    if (!found) return found.error();
    Decision d{Decision::insert};
    if (*found) {
      if (!table.has_updated_at()) continue;
      // Mostly the same row: then its change time is the same too.
      const int by_cells = order.compare(row, local.row());
      if (by_cells == 0) continue;
      const std::string_view incoming = change_time_of.text(row).value_or(std::string_view());
      const std::string_view mine = local.time();
      // Of two changes in the same second the greater row wins, as it
      // does on the device that holds the other one.
      if (mine > incoming || (mine == incoming && by_cells < 0)) continue;
      d = {Decision::update, false, mine == incoming};
    }
    actions.push_back({rows.keep(), d});
    written.insert(identity);
  }
  return actions;
}

// The writing pass, in the document's order.
Result<MergedRows> write_pass(Database& db, const SyncedTable& table, const TableColumns& columns,
                              const std::vector<Action>& actions, const RowMergeOptions& options, Layout& layout) {
  KeyLookup identity_of(table.identity());
  KeyLookup change_time_of("updated_at");
  MergedRows out;
  RowInserter inserter(columns, "id");
  RowFit fit(table, "id");
  RowCopy copy;
  RowByRow row_by_row(db, table, layout);
  for (const Action& action : actions) {
    const Row& row = action.row;
    const std::string_view identity = *identity_of.text(row);
    Decision d;
    if (action.decided) {
      d = *action.decided;
    } else {
      auto asked = row_by_row.decide(row, identity, change_time_of.text(row).value_or(std::string_view()));
      if (!asked) return asked.error();
      d = *asked;
    }
    if (!d.lift && d.write == Decision::none) continue;
    const bool insert = d.write == Decision::insert;
    const Row stored = insert ? row_to_insert(row, options, copy) : row;
    // A row that cannot be stored as it is has no effect at all.
    if (!fit.fits(stored, insert)) {
      out.invalid = add_count(out.invalid, 1);
      continue;
    }
    if (d.lift) NUVEL_TRY(db.execute("DELETE FROM tombstones WHERE tabla = ?1 AND uuid = ?2", table.name, identity));
    if (d.write == Decision::none) continue;
    if (insert) {
      auto inserted = inserter.insert(db, stored);
      if (!inserted) return inserted.error();
    } else {
      NUVEL_TRY(update_row(db, table, columns, row, identity, d.same_time));
    }
    out.written = add_count(out.written, 1);
  }
  return out;
}

}  // namespace

Result<MergedRows> merge_table_rows(Database& db, const SyncedTable& table, const TableColumns& columns, RowCursor rows,
                                    const RowMergeOptions& options) {
  Layout layout;
  auto actions = read_pass(db, table, rows, options, layout);
  if (!actions) return actions.error();
  return write_pass(db, table, columns, *actions, options, layout);
}

}  // namespace nuvel::transfer
