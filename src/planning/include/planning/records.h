#pragma once
// The records the planning commands answer. Each writes all its fields in
// order, an absent optional field as null, so the page always finds every key;
// one field list per record (in records.cpp) feeds both of its writers.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"

namespace nuvel::planning {

struct Tarea {
  std::int64_t id = 0;
  std::string text;
  bool done = false;
  bool es_vuro = false;
  bool pospuesta = false;  // deferred on the current local date; never stored
  bool prioridad = false;
  std::string esfuerzo;
  std::int64_t duracion_est = 0;
  std::optional<std::string> ambito;
  std::string created;                 // UTC
  std::optional<std::string> done_at;  // local
};

struct MisionDia {
  std::int64_t id = 0;
  std::string text;
  std::int64_t sessions = 0;  // focus sessions of the current local date
  std::optional<std::string> primer_paso;
  std::optional<std::string> intencion;
};

struct Rutina {
  std::int64_t id = 0;
  std::string nombre;
  std::string hora;
  std::string dias;
  std::int64_t aviso_min_antes = 0;
  bool activa = true;
  std::optional<std::string> last_done;
  std::optional<std::string> fecha;
  std::int64_t cada_meses = 0;
  std::int64_t cada_dias = 0;
  bool solo_habiles = false;
  std::optional<std::string> ambito;
};

struct Horario {
  std::int64_t id = 0;
  std::string nombre;
  std::string dias;  // the JSON text as stored
  std::string color;
};

// One entry of the activity chronicle; `id` is the row id in the table the
// kind comes from, so ids of different kinds may coincide.
struct ItemActividad {
  std::string kind;  // "task", "session", "trabajo" or the journal row's kind
  std::int64_t id = 0;
  std::string text;
  std::string ts;  // local date-time
  bool es_vuro = false;
  std::string esfuerzo;
  std::optional<std::string> ambito;
  std::optional<std::int64_t> minutes;
};

void to_json(OrderedJson& j, const Tarea& t);
// The same text as to_json gives, written straight out: the task list can
// hold thousands of rows.
void write_json(std::string& out, const Tarea& t);
// The chronicle is answered whole on every call, so it is written straight out too.
void to_json(OrderedJson& j, const ItemActividad& item);
void write_json(std::string& out, const ItemActividad& item);
void to_json(OrderedJson& j, const MisionDia& m);
void to_json(OrderedJson& j, const Rutina& r);
void to_json(OrderedJson& j, const Horario& h);

}  // namespace nuvel::planning
