// Task capture and the task list.
#include <atomic>
#include <string>

#include "classifier.h"
#include "core/database.h"
#include "core/schema.h"
#include "core/sentences.h"
#include "core/text.h"
#include "list_answer.h"
#include "planning/commands.h"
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
  // Open tasks (done = 0) come first, and the newest id leads within each group.
  static const std::string sql = "SELECT " + select_list(kTareaColumns) + " FROM tasks ORDER BY done ASC, id DESC";
  return sql;
}

// Outlives the calls: list_tasks hands the same counter to each answer it builds.
std::atomic<std::size_t> last_list_size{16 * 1024};

}  // namespace

Result<Tarea> tarea_from_row(const Statement& row) {
  Tarea t;
  NUVEL_TRY(read_columns(row, kTareaColumns, t));
  return t;
}

// The text is trimmed before it is tested, classified and stored, so blanks alone are refused
// before the database is locked.
Result<Tarea> add_task(EstadoApp& state, const std::string& text, std::optional<std::string> ambito) {
  Tarea t;
  t.text = std::string(trim(text));
  if (t.text.empty()) return Error(kEmptyTextText);
  t.ambito = normalize_ambito(std::move(ambito));
  t.esfuerzo = std::string(classify_effort(t.text));

  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  // A learned value is taken as stored, without clamping.
  t.duracion_est = read_learned_duration(conn, t.esfuerzo).value_or(default_duration(t.esfuerzo));
  NUVEL_TRY(conn.execute(insert_task_sql(), t.text, t.esfuerzo, t.duracion_est, t.ambito));
  // Read while the lock is still held: another insert on this connection would replace the id.
  t.id = conn.last_insert_rowid();
  // The insert names no `created` column, so the value the database gave it has to be read back
  // for the answer.
  auto created = query_text(conn, "SELECT created FROM tasks WHERE id = ?1", t.id);
  if (!created) return created.error();
  t.created = std::move(*created);
  return t;
}

Result<JsonText> list_tasks(EstadoApp& state) {
  // Held until the rows are answered, because the statement runs on this connection.
  auto db = state.database.lock();
  if (!db) return db.error();
  auto stmt = (*db)->prepare(list_tasks_sql());
  if (!stmt) return stmt.error();
  return answer_rows(*stmt, kTareaColumns, last_list_size);
}

}  // namespace nuvel::planning
