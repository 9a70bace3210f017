#pragma once
// The tables that travel between devices, once: the schema's sync triggers,
// the export, the merge, the clock check and the merge summary all read this
// list, so a new synced table or column rule is added here and nowhere else.
#include <array>
#include <cstddef>
#include <string_view>

namespace nuvel {

// The count of the merge summary that a table's rows add to.
enum class SummaryCount { tareas, eventos, horarios, notas, ajustes, sesiones };

struct SyncedTable {
  const char* name;
  // What names a row on every device: "uuid", or "key" for settings.
  const char* identity;
  // What names a row in this file only: the row id, or the key for settings.
  const char* local_key;
  // Whether rows carry `updated_at`, the change time a merge compares; the
  // session tables are written once and never change.
  bool has_updated_at;
  // Session tables point at their task by `task_uuid` as well as `task_id`.
  bool carries_task_uuid;
  SummaryCount summary;
  // The first `updated_at` an older file's rows get when the column arrives.
  const char* updated_at_backfill;
};

// In export order, which is also the order a merge or a replace visits them:
// tasks before the session tables, so sessions link to tasks that just came.
inline constexpr std::array<SyncedTable, 7> kSyncedTables = {{
    {"tasks", "uuid", "id", true, false, SummaryCount::tareas, "created"},
    {"routines", "uuid", "id", true, false, SummaryCount::eventos, "datetime('now')"},
    {"horarios", "uuid", "id", true, false, SummaryCount::horarios, "datetime('now')"},
    {"settings", "key", "key", true, false, SummaryCount::ajustes, "datetime('now')"},
    {"focus_sessions", "uuid", "id", false, true, SummaryCount::sesiones, nullptr},
    {"tramos_trabajo", "uuid", "id", false, true, SummaryCount::sesiones, nullptr},
    // Journal times were stored as local time; the change time is UTC.
    {"journal", "uuid", "id", true, false, SummaryCount::notas, "datetime(created,'utc')"},
}};

// The deletions of every synced table: tabla, uuid (the identity), borrado_at.
inline constexpr const char* kTombstonesTable = "tombstones";

// What an export holds and a replace empties: the synced tables, then the
// tombstones (whose rows the tables' delete triggers write).
inline constexpr std::array<const char*, kSyncedTables.size() + 1> kExportedTables = [] {
  std::array<const char*, kSyncedTables.size() + 1> names{};
  for (std::size_t i = 0; i < kSyncedTables.size(); ++i) names[i] = kSyncedTables[i].name;
  names[kSyncedTables.size()] = kTombstonesTable;
  return names;
}();

constexpr const SyncedTable* find_synced_table(std::string_view name) {
  for (const SyncedTable& table : kSyncedTables)
    if (name == table.name) return &table;
  return nullptr;
}

}  // namespace nuvel
