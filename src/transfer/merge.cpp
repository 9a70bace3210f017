#include "transfer/merge.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "clock_check.h"
#include "core/record_json.h"
#include "gamification/keys.h"
#include "gamification_merge.h"
#include "merge_rows.h"
#include "row_fit.h"
#include "row_insert.h"
#include "row_merge.h"

namespace nuvel::transfer {
namespace {

// The count of the summary that a table's rows add to.
std::uint32_t& count_of(ResumenFusion& r, SummaryCount count) {
  switch (count) {
    case SummaryCount::tareas: return r.tareas;
    case SummaryCount::eventos: return r.eventos;
    case SummaryCount::horarios: return r.horarios;
    case SummaryCount::notas: return r.notas;
    case SummaryCount::ajustes: return r.ajustes;
    case SummaryCount::sesiones: return r.sesiones;
  }
  return r.total;  // not reached: every count is named above
}

// The declared columns of every table the engine writes, read once per call.
using ColumnsByTable = std::map<std::string, TableColumns, std::less<>>;

Result<ColumnsByTable> read_all_columns(Database& db) {
  ColumnsByTable out;
  for (const auto& table : kSyncedTables) {
    auto columns = read_table_columns(db, table.name);
    if (!columns) return columns.error();
    out.emplace(table.name, std::move(*columns));
  }
  auto tombstones = read_table_columns(db, kTombstonesTable);
  if (!tombstones) return tombstones.error();
  out.emplace(kTombstonesTable, std::move(*tombstones));
  return out;
}

// A task id that names no task: AUTOINCREMENT only hands out ids above every
// id ever used, so the first free id at or below 0 stays free of local tasks.
Result<std::int64_t> unused_task_id(Database& db) {
  auto stmt = db.prepare("SELECT id FROM tasks WHERE id <= 0 ORDER BY id DESC");
  if (!stmt) return stmt.error();
  std::int64_t candidate = 0;
  for (;;) {
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) break;
    auto id = stmt->integer(0);
    if (!id) return id.error();
    if (*id < candidate) break;
    if (*id == candidate) --candidate;
  }
  return candidate;
}

// Points every session and work stretch at the local id of the task its
// task_uuid names. One whose task is not here but whose task_id names some
// other task (a sender's id, meaningless here) gets an id that names no task;
// the task_uuid stays, so the row links up once its task arrives. Rows that
// are already right are not written, and each row's task is looked up once.
Result<void> relink(Database& db) {
  auto orphan = unused_task_id(db);
  if (!orphan) return orphan.error();
  for (const SyncedTable& table : kSyncedTables) {
    if (!table.carries_task_uuid()) continue;
    const std::string t = table.name;
    const std::string linked = "COALESCE((SELECT id FROM tasks WHERE tasks.uuid = " + t +
                               ".task_uuid), CASE WHEN EXISTS (SELECT 1 FROM tasks WHERE tasks.id = " + t +
                               ".task_id) THEN ?1 ELSE " + t + ".task_id END)";
    NUVEL_TRY(db.execute(
        "UPDATE " + t + " SET task_id = " + linked + " WHERE task_uuid IS NOT NULL AND task_id IS NOT " + linked,
        *orphan));
  }
  return success();
}

Result<void> apply_tombstone(Database& db, const Row& element, std::uint32_t& borradas) {
  if (!element.is_object()) return success();
  const std::optional<std::string_view> tabla = element.text("tabla");
  const std::optional<std::string_view> uuid = element.text("uuid");
  if (!tabla || !uuid) return success();
  const SyncedTable* table = find_synced_table(*tabla);
  if (!table) return success();
  const std::string identity(*uuid);
  if (table->kind == TableKind::settings && is_local_only_setting(identity)) return success();
  const std::string incoming(change_time(element, "borrado_at"));

  auto recorded = local_tombstone_time(db, table->name, identity);
  if (!recorded) return recorded.error();
  auto local = local_row_time(db, *table, identity);
  if (!local) return local.error();

  // A row changed after the deletion survives; the deletion is recorded all
  // the same, so it still holds against any copy older than it that arrives
  // later. Equal times delete; rows without a change time always go.
  const bool survives = *local && table->has_updated_at() && incoming < **local;
  const bool deletes = *local && !survives;
  if (deletes) {
    NUVEL_TRY(
        db.execute(std::string("DELETE FROM ") + table->name + " WHERE " + table->identity() + " = ?1", identity));
    borradas = add_count(borradas, 1);
  }
  // The delete trigger has just stamped the current time; what is kept is the
  // time of the deletion itself, never below a deletion already recorded
  // here, so an older tombstone can never open the way for a row that a
  // later deletion removed. A deletion recorded here already at that time
  // is left as it is: merging a folder's own copy writes nothing.
  const std::string kept = *recorded && incoming < **recorded ? **recorded : incoming;
  if (!deletes && *recorded && **recorded == kept) return success();
  return db.execute(
      "INSERT INTO tombstones (tabla, uuid, borrado_at) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(tabla, uuid) DO UPDATE SET borrado_at = excluded.borrado_at",
      table->name, identity, kept);
}

Result<ResumenFusion> merge_mode(Database& db, const BackupRows& document, const ColumnsByTable& columns) {
  ResumenFusion r;
  r.modo = kModoFusionar;
  // The clock check sees every change time as the rows go by, which spares
  // reading a year's rows once more for it alone; it only reports.
  NewestChange newest;
  KeyLookup deleted_at("borrado_at");
  KeyLookup changed_at("updated_at");

  for (const Row& element : document.rows(kTombstonesTable)) {
    if (const std::optional<std::string_view> time = deleted_at.text(element)) newest.see(*time);
    NUVEL_TRY(apply_tombstone(db, element, r.borradas));
  }

  for (const auto& table : kSyncedTables) {
    const std::string_view name = table.name;
    const TableColumns& cols = columns.find(name)->second;
    if (table.kind == TableKind::settings) {
      std::vector<Row> gamification_rows;
      std::vector<Row> others;
      for (const Row& row : document.rows(table.name)) {
        if (const std::optional<std::string_view> time = changed_at.text(row)) newest.see(*time);
        const std::optional<std::string_view> key = row.text("key");
        const bool is_gam = key && gamification::is_gamification_key(*key);
        (is_gam ? gamification_rows : others).push_back(row);
      }
      auto written = merge_gamification_rows(db, gamification_rows);
      if (!written) return written.error();
      auto merged = merge_table_rows(db, table, cols, RowCursor(others));
      if (!merged) return merged.error();
      std::uint32_t& count = count_of(r, table.summary);
      count = add_count(add_count(count, *written), merged->written);
      r.filas_invalidas = add_count(r.filas_invalidas, merged->invalid);
      continue;
    }
    RowMergeOptions options;
    if (table.has_updated_at()) {
      options.newest = &newest;
    } else {
      auto orphan = unused_task_id(db);
      if (!orphan) return orphan.error();
      options.orphan_task_id = *orphan;
    }
    auto merged = merge_table_rows(db, table, cols, document.cursor(table.name), options);
    if (!merged) return merged.error();
    std::uint32_t& count = count_of(r, table.summary);
    count = add_count(count, merged->written);
    r.filas_invalidas = add_count(r.filas_invalidas, merged->invalid);
  }
  NUVEL_TRY(relink(db));
  auto suspicious = newest.ahead(db);
  if (!suspicious) return suspicious.error();
  r.reloj_sospechoso = *suspicious;
  return r;
}

Result<ResumenFusion> replace_mode(Database& db, const BackupRows& document, const ColumnsByTable& columns) {
  ResumenFusion r;
  r.modo = kModoReemplazar;
  // The tombstones last, so the ones the tables' delete triggers wrote go too.
  for (const char* table : kExportedTables) NUVEL_TRY(db.execute(std::string("DELETE FROM ") + table));

  for (const SyncedTable& table : kSyncedTables) {
    const std::string_view name = table.name;
    const TableColumns& cols = columns.find(name)->second;
    const std::span<const Row> rows = document.rows(table.name);
    RowInserter inserter(cols);
    RowFit fit(table);
    std::uint64_t inserted = 0;
    RowCopy copy;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::optional<std::string> uuid;
      if (table.named_by_uuid()) uuid = legacy_uuid_for(name, rows[i], i);
      const Row row = uuid ? copy.with(rows[i], "uuid", RowValue::of_text(*uuid)) : rows[i];
      if (row.is_object() && !row.empty() && !fit.fits(row, true)) {
        r.filas_invalidas = add_count(r.filas_invalidas, 1);
        continue;
      }
      auto done = inserter.insert(db, row);
      if (!done) return done.error();
      if (*done) ++inserted;
    }
    std::uint32_t& count = count_of(r, table.summary);
    count = add_count(count, inserted);
  }
  auto tombstones = insert_json_rows(db, columns.find(kTombstonesTable)->second, document.rows(kTombstonesTable));
  if (!tombstones) return tombstones.error();
  NUVEL_TRY(relink(db));
  return r;
}

}  // namespace

void to_json(OrderedJson& j, const ResumenFusion& r) {
  static constexpr std::tuple fields{
      Field{"modo", &ResumenFusion::modo},
      Field{"tareas", &ResumenFusion::tareas},
      Field{"eventos", &ResumenFusion::eventos},
      Field{"horarios", &ResumenFusion::horarios},
      Field{"notas", &ResumenFusion::notas},
      Field{"ajustes", &ResumenFusion::ajustes},
      Field{"sesiones", &ResumenFusion::sesiones},
      Field{"borradas", &ResumenFusion::borradas},
      Field{"total", &ResumenFusion::total},
      Field{"reloj_sospechoso", &ResumenFusion::reloj_sospechoso},
      Field{"omitidos_reloj", &ResumenFusion::omitidos_reloj},
      Field{"ilegibles", &ResumenFusion::ilegibles},
      Field{"filas_invalidas", &ResumenFusion::filas_invalidas},
  };
  fields_to_json(j, r, fields);
}

Result<ResumenFusion> merge_import_document(Database& db, const BackupRows& document, bool merge) {
  auto transaction = Transaction::begin_write(db);
  if (!transaction) return transaction.error();
  auto columns = read_all_columns(db);
  if (!columns) return columns.error();
  auto summary = merge ? merge_mode(db, document, *columns) : replace_mode(db, document, *columns);
  if (!summary) return summary.error();  // the transaction rolls back as it goes
  ResumenFusion& r = *summary;
  std::uint32_t total = 0;
  for (std::uint32_t count : {r.tareas, r.eventos, r.horarios, r.notas, r.ajustes, r.sesiones, r.borradas})
    total = add_count(total, count);
  r.total = total;
  NUVEL_TRY(transaction->commit());
  return summary;
}

}  // namespace nuvel::transfer
