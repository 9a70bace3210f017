// Task capture and the task list.
#include <atomic>
#include <string>

#include "core/schema.h"
#include "core/text.h"
#include "planning/commands.h"
#include "classifier.h"
#include "list_answer.h"
#include "query.h"
#include "rules.h"
#include "task_rows.h"

namespace nuvel::planning {
namespace {

const std::string& insert_task_sql() {
  static const std::string sql =
      std::string("INSERT INTO tasks (text, esfuerzo, duracion_est, ambito, uuid) VALUES (?1, ?2, ?3, ?4, (") +
      kUuidSql + "))";
  return sql;
}

const std::string& list_tasks_sql() {
  static const std::string sql =
      std::string("SELECT ") + kTareaColumns + " FROM tasks ORDER BY done ASC, id DESC";
  return sql;
}

std::atomic<std::size_t> last_list_size{16 * 1024};

// Reads the columns of kTareaColumns into `t`.
Result<void> read_tarea(const Statement& row, Tarea& t) {
  NUVEL_TRY(row.read(0, t.id));
  NUVEL_TRY(row.read(1, t.text));
  NUVEL_TRY(row.read(2, t.done));
  NUVEL_TRY(row.read(3, t.es_vuro));
  NUVEL_TRY(row.read(4, t.pospuesta));
  NUVEL_TRY(row.read(5, t.created));
  NUVEL_TRY(row.read(6, t.done_at));
  NUVEL_TRY(row.read(7, t.prioridad));
  NUVEL_TRY(row.read(8, t.esfuerzo));
  NUVEL_TRY(row.read(9, t.duracion_est));
  NUVEL_TRY(row.read(10, t.ambito));
  return success();
}

}  // namespace

Result<Tarea> tarea_from_row(const Statement& row) {
  Tarea t;
  NUVEL_TRY(read_tarea(row, t));
  return t;
}

Result<Tarea> add_task(EstadoApp& state, const std::string& text, std::optional<std::string> ambito) {
  Tarea t;
  t.text = std::string(trim(text));
  if (t.text.empty()) return Error("El texto está vacío");
  t.ambito = normalize_ambito(std::move(ambito));
  t.esfuerzo = std::string(classify_effort(t.text));

  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  // A learned value is taken as stored, without clamping.
  t.duracion_est = read_learned_duration(conn, t.esfuerzo).value_or(default_duration(t.esfuerzo));
  NUVEL_TRY(conn.execute(insert_task_sql(), t.text, t.esfuerzo, t.duracion_est, t.ambito));
  t.id = conn.last_insert_rowid();
  auto created = query_text(conn, "SELECT created FROM tasks WHERE id = ?1", t.id);
  if (!created) return created.error();
  t.created = std::move(*created);
  return t;
}

Result<JsonText> list_tasks(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  auto stmt = (*db)->prepare(list_tasks_sql());
  if (!stmt) return stmt.error();
  ListAnswer answer(last_list_size);
  Tarea t;
  for (;;) {
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) break;
    NUVEL_TRY(read_tarea(*stmt, t));
    write_json(answer.next(), t);
  }
  return answer.finish();
}

}  // namespace nuvel::planning
