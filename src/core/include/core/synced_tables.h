#pragma once
// The tables that travel between devices, once: the schema's tables and sync
// triggers, the export, the merge with its check of incoming rows, the clock
// check and the merge summary all read this list, so a new synced table,
// column or column rule is added here and nowhere else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nuvel {

// How a column holds its values. A synced column holds only integers or
// texts (or NULL where it may): the readers read them so, and a value of
// another kind arriving from a file or a peer is refused before it is stored.
enum class ColumnType : std::uint8_t { integer, text };

// One column of a synced table, as the schema declares it.
struct SyncedColumn {
  const char* name;
  ColumnType type;
  bool not_null = false;
  // The SQL default of an insert that leaves the column out; none when null.
  const char* default_sql = nullptr;
  bool primary_key = false;

  // An insert must give it a value.
  constexpr bool required() const { return not_null && !default_sql && !primary_key; }
};

namespace synced_columns {

using enum ColumnType;

inline constexpr SyncedColumn kId = {"id", integer, false, nullptr, true};

// In the order a database created by this program holds them.
inline constexpr SyncedColumn kTasks[] = {
    kId,
    {"text", text, true},
    {"done", integer, true, "0"},
    {"es_vuro", integer, true, "0"},
    {"created", text, true, "(datetime('now'))"},
    {"deferred_at", text},
    {"primer_paso", text},
    {"intencion", text},
    {"prioridad", integer, true, "0"},
    {"done_at", text},
    {"esfuerzo", text, true, "'media'"},
    {"duracion_est", integer, true, "20"},
    {"uuid", text},
    {"actual_min", integer},
    {"ambito", text},
    {"updated_at", text},
};

inline constexpr SyncedColumn kRoutines[] = {
    kId,
    {"nombre", text, true},
    {"hora", text, true},
    {"dias", text, true, "'diario'"},
    {"aviso_min_antes", integer, true, "10"},
    {"activa", integer, true, "1"},
    {"last_done", text},
    {"fecha", text},
    {"cada_meses", integer, true, "0"},
    {"cada_dias", integer, true, "0"},
    {"solo_habiles", integer, true, "0"},
    {"ambito", text},
    {"uuid", text},
    {"updated_at", text},
};

inline constexpr SyncedColumn kHorarios[] = {
    kId,
    {"nombre", text, true},
    {"dias", text, true, "'{}'"},
    {"color", text, true, "'#94a3b8'"},
    {"uuid", text},
    {"updated_at", text},
};

inline constexpr SyncedColumn kSettings[] = {
    {"key", text, false, nullptr, true},
    {"value", text, true},
    {"updated_at", text},
};

// focus_sessions and tramos_trabajo alike.
inline constexpr SyncedColumn kSessions[] = {
    kId,
    {"task_id", integer, true},
    {"minutes", integer, true},
    {"created", text, true, "(datetime('now'))"},
    {"uuid", text},
    {"task_uuid", text},
};

inline constexpr SyncedColumn kJournal[] = {
    kId,
    {"kind", text, true},
    {"text", text, true},
    {"created", text, true, "(datetime('now','localtime'))"},
    {"ambito", text},
    {"uuid", text},
    {"updated_at", text},
};

}  // namespace synced_columns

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
  std::span<const SyncedColumn> columns;

  constexpr bool named_by_uuid() const { return kind != TableKind::settings; }
  // What names a row on every device.
  constexpr const char* identity() const { return named_by_uuid() ? "uuid" : "key"; }
  // What names a row in this file only: the row id, or the key.
  constexpr const char* local_key() const { return named_by_uuid() ? "id" : "key"; }
  constexpr bool has_updated_at() const { return kind != TableKind::sessions; }
  constexpr bool carries_task_uuid() const { return kind == TableKind::sessions; }
  // The column of that name, or null.
  constexpr const SyncedColumn* column(std::string_view column_name) const {
    for (const SyncedColumn& c : columns)
      if (column_name == c.name) return &c;
    return nullptr;
  }
};

// In export order, which is also the order a merge or a replace visits them:
// tasks before the session tables, so sessions link to tasks that just came.
inline constexpr std::array<SyncedTable, 7> kSyncedTables = {{
    {"tasks", TableKind::records, SummaryCount::tareas, "created", synced_columns::kTasks},
    {"routines", TableKind::records, SummaryCount::eventos, "datetime('now')", synced_columns::kRoutines},
    {"horarios", TableKind::records, SummaryCount::horarios, "datetime('now')", synced_columns::kHorarios},
    {"settings", TableKind::settings, SummaryCount::ajustes, "datetime('now')", synced_columns::kSettings},
    {"focus_sessions", TableKind::sessions, SummaryCount::sesiones, nullptr, synced_columns::kSessions},
    {"tramos_trabajo", TableKind::sessions, SummaryCount::sesiones, nullptr, synced_columns::kSessions},
    // Journal times were stored as local time; the change time is UTC.
    {"journal", TableKind::records, SummaryCount::notas, "datetime(created,'utc')", synced_columns::kJournal},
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
