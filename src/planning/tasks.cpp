// Task capture and the task list.
#include <string>

#include "core/schema.h"
#include "core/text.h"
#include "planning/classifier.h"
#include "planning/commands.h"
#include "planning/query.h"
#include "planning/rules.h"
#include "planning/task_rows.h"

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

// Room for a few hundred tasks before the answer text has to grow.
constexpr std::size_t kListReserve = 64 * 1024;

}  // namespace

Result<Tarea> tarea_from_row(const Statement& row) {
  Tarea t;
  auto id = row.integer(0);
  if (!id) return id.error();
  t.id = *id;
  auto text = row.text(1);
  if (!text) return text.error();
  t.text = std::move(*text);
  auto done = row.boolean(2);
  if (!done) return done.error();
  t.done = *done;
  auto es_vuro = row.boolean(3);
  if (!es_vuro) return es_vuro.error();
  t.es_vuro = *es_vuro;
  auto pospuesta = row.boolean(4);
  if (!pospuesta) return pospuesta.error();
  t.pospuesta = *pospuesta;
  auto created = row.text(5);
  if (!created) return created.error();
  t.created = std::move(*created);
  auto done_at = row.optional_text(6);
  if (!done_at) return done_at.error();
  t.done_at = std::move(*done_at);
  auto prioridad = row.boolean(7);
  if (!prioridad) return prioridad.error();
  t.prioridad = *prioridad;
  auto esfuerzo = row.text(8);
  if (!esfuerzo) return esfuerzo.error();
  t.esfuerzo = std::move(*esfuerzo);
  auto duracion = row.integer(9);
  if (!duracion) return duracion.error();
  t.duracion_est = *duracion;
  auto ambito = row.optional_text(10);
  if (!ambito) return ambito.error();
  t.ambito = std::move(*ambito);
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
  std::string json = "[";
  json.reserve(kListReserve);
  for (bool first = true;; first = false) {
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) break;
    auto t = tarea_from_row(*stmt);
    if (!t) return t.error();
    if (!first) json += ',';
    write_json(json, *t);
  }
  json += ']';
  return JsonText{std::move(json)};
}

}  // namespace nuvel::planning
