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
