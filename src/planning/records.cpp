#include "planning/records.h"

namespace nuvel::planning {

void to_json(OrderedJson& j, const Tarea& t) {
  j = OrderedJson::object();
  j["id"] = t.id;
  j["text"] = t.text;
  j["done"] = t.done;
  j["es_vuro"] = t.es_vuro;
  j["pospuesta"] = t.pospuesta;
  j["prioridad"] = t.prioridad;
  j["esfuerzo"] = t.esfuerzo;
  j["duracion_est"] = t.duracion_est;
  j["ambito"] = json_or_null(t.ambito);
  j["created"] = t.created;
  j["done_at"] = json_or_null(t.done_at);
}

namespace {

void append_optional(std::string& out, const std::optional<std::string>& text) {
  if (text) append_json_string(out, *text);
  else out += "null";
}

const char* boolean_text(bool value) { return value ? "true" : "false"; }

}  // namespace

void write_json(std::string& out, const Tarea& t) {
  out += "{\"id\":";
  out += std::to_string(t.id);
  out += ",\"text\":";
  append_json_string(out, t.text);
  out += ",\"done\":";
  out += boolean_text(t.done);
  out += ",\"es_vuro\":";
  out += boolean_text(t.es_vuro);
  out += ",\"pospuesta\":";
  out += boolean_text(t.pospuesta);
  out += ",\"prioridad\":";
  out += boolean_text(t.prioridad);
  out += ",\"esfuerzo\":";
  append_json_string(out, t.esfuerzo);
  out += ",\"duracion_est\":";
  out += std::to_string(t.duracion_est);
  out += ",\"ambito\":";
  append_optional(out, t.ambito);
  out += ",\"created\":";
  append_json_string(out, t.created);
  out += ",\"done_at\":";
  append_optional(out, t.done_at);
  out += '}';
}

void write_json(std::string& out, const ItemActividad& item) {
  out += "{\"kind\":";
  append_json_string(out, item.kind);
  out += ",\"id\":";
  out += std::to_string(item.id);
  out += ",\"text\":";
  append_json_string(out, item.text);
  out += ",\"ts\":";
  append_json_string(out, item.ts);
  out += ",\"es_vuro\":";
  out += boolean_text(item.es_vuro);
  out += ",\"esfuerzo\":";
  append_json_string(out, item.esfuerzo);
  out += ",\"ambito\":";
  append_optional(out, item.ambito);
  out += ",\"minutes\":";
  out += item.minutes ? std::to_string(*item.minutes) : std::string("null");
  out += '}';
}

void to_json(OrderedJson& j, const MisionDia& m) {
  j = OrderedJson::object();
  j["id"] = m.id;
  j["text"] = m.text;
  j["sessions"] = m.sessions;
  j["primer_paso"] = json_or_null(m.primer_paso);
  j["intencion"] = json_or_null(m.intencion);
}

void to_json(OrderedJson& j, const Rutina& r) {
  j = OrderedJson::object();
  j["id"] = r.id;
  j["nombre"] = r.nombre;
  j["hora"] = r.hora;
  j["dias"] = r.dias;
  j["aviso_min_antes"] = r.aviso_min_antes;
  j["activa"] = r.activa;
  j["last_done"] = json_or_null(r.last_done);
  j["fecha"] = json_or_null(r.fecha);
  j["cada_meses"] = r.cada_meses;
  j["cada_dias"] = r.cada_dias;
  j["solo_habiles"] = r.solo_habiles;
  j["ambito"] = json_or_null(r.ambito);
}

void to_json(OrderedJson& j, const Horario& h) {
  j = OrderedJson::object();
  j["id"] = h.id;
  j["nombre"] = h.nombre;
  j["dias"] = h.dias;
  j["color"] = h.color;
}

}  // namespace nuvel::planning
