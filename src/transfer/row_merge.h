#pragma once
// The row-level step of a merge: each incoming row of one synced table is
// skipped, inserted or allowed to overwrite the local row, the later change
// time winning and a recorded deletion holding against every row that did
// not change after it. The row is the unit: a later change of any field
// carries the whole row.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backup_rows.h"
#include "clock_check.h"
#include "core/database.h"
#include "core/result.h"
#include "core/synced_tables.h"
#include "row_insert.h"

namespace nuvel::transfer {

using nuvel::SyncedTable;

// The settings that belong to one device: a merge never takes them from
// another device nor deletes them because of another device's tombstone.
bool is_local_only_setting(std::string_view key);

// A change time of a row: the text under `key`, or the empty text when the
// key is missing or holds anything else.
std::string_view change_time(const Row& row, std::string_view key);

// The first column of a one-row query as a text, the empty text when the
// stored value is not a text (so one odd row never blocks every later merge),
// or nothing when there is no row.
Result<std::optional<std::string>> query_time(Statement& stmt);

// The local change time of the row with that identity (the empty text for a
// table without updated_at), or nothing when there is no such row.
Result<std::optional<std::string>> local_row_time(Database& db, const SyncedTable& table, const std::string& identity);

// The local recorded deletion time of (table, identity), when there is one.
Result<std::optional<std::string>> local_tombstone_time(Database& db, std::string_view table,
                                                        const std::string& identity);

struct RowMergeOptions {
  // For the session tables: the task id that a new row without a text
  // task_uuid gets in place of the sender's own local id, which names an
  // unrelated task here.
  std::optional<std::int64_t> orphan_task_id;
  // Sees the change time of every row object, for the clock check.
  NewestChange* newest = nullptr;
};

struct MergedRows {
  std::uint32_t written = 0;  // rows inserted or updated
  std::uint32_t invalid = 0;  // rows left out: a cell their columns cannot hold
};

// Merges the incoming rows of one table. A row changed later than the local
// one wins; of two changed at the same time, the greater row (row_merge.cpp)
// wins on every device alike. The caller holds the merge transaction.
Result<MergedRows> merge_table_rows(Database& db, const SyncedTable& table, const TableColumns& columns, RowCursor rows,
                                    const RowMergeOptions& options = {});

}  // namespace nuvel::transfer
