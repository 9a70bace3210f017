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

// What kind of rows a table holds; the schema's triggers, the merge and the
// replace each treat the three differently.
enum class TableKind {
  // Named by `uuid` on every device and changed in place: rows carry
  // `updated_at`, the change time a merge compares.
  records,
  // Named by `uuid`, written once and never changed, so without a change
  // time; they point at their task by `task_uuid` as well as `task_id`.
  sessions,
  // The settings: named by their key, with a change time.
  settings,
};

struct SyncedTable {
  const char* name;
  TableKind kind;
  SummaryCount summary;
  // The first `updated_at` an older file's rows get when the column arrives.
  const char* updated_at_backfill;

  constexpr bool named_by_uuid() const { return kind != TableKind::settings; }
  // What names a row on every device.
  constexpr const char* identity() const { return named_by_uuid() ? "uuid" : "key"; }
  // What names a row in this file only: the row id, or the key.
  constexpr const char* local_key() const { return named_by_uuid() ? "id" : "key"; }
  constexpr bool has_updated_at() const { return kind != TableKind::sessions; }
  constexpr bool carries_task_uuid() const { return kind == TableKind::sessions; }
};

// In export order, which is also the order a merge or a replace visits them:
// tasks before the session tables, so sessions link to tasks that just came.
inline constexpr std::array<SyncedTable, 7> kSyncedTables = {{
    {"tasks", TableKind::records, SummaryCount::tareas, "created"},
    {"routines", TableKind::records, SummaryCount::eventos, "datetime('now')"},
    {"horarios", TableKind::records, SummaryCount::horarios, "datetime('now')"},
    {"settings", TableKind::settings, SummaryCount::ajustes, "datetime('now')"},
    {"focus_sessions", TableKind::sessions, SummaryCount::sesiones, nullptr},
    {"tramos_trabajo", TableKind::sessions, SummaryCount::sesiones, nullptr},
    // Journal times were stored as local time; the change time is UTC.
    {"journal", TableKind::records, SummaryCount::notas, "datetime(created,'utc')"},
}};

// The one table of settings.
inline constexpr const SyncedTable& kSettingsTable = *[] {
  for (const SyncedTable& table : kSyncedTables)
    if (table.kind == TableKind::settings) return &table;
  return static_cast<const SyncedTable*>(nullptr);
}();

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
