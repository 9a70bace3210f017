/*
 * Turns the planning records into JSON by pairing each key with a pointer to its member and
 * handing the pairs to shared writers. The task pairs come from the columns its query reads, so
 * that list is changed there; the other records spell theirs out here. The order of the pairs is
 * the order of the keys.
 */
#include "planning/records.h"

#include "core/record_columns.h"
#include "core/record_json.h"
#include "task_rows.h"

namespace nuvel::planning {
namespace {

// A task is answered as the task list reads it.
constexpr auto& kTareaFields = kColumnFields<kTareaColumns, kTareaAnswerOrder>;

constexpr std::tuple kItemActividadFields{
    Field{"kind", &ItemActividad::kind},       Field{"id", &ItemActividad::id},
    Field{"text", &ItemActividad::text},       Field{"ts", &ItemActividad::ts},
    Field{"es_vuro", &ItemActividad::es_vuro}, Field{"esfuerzo", &ItemActividad::esfuerzo},
    Field{"ambito", &ItemActividad::ambito},   Field{"minutes", &ItemActividad::minutes},
};

// `sessions` is listed here but not in kMisionColumns, because get_vuro fills it from a second
// query.
constexpr std::tuple kMisionDiaFields{
    Field{"id", &MisionDia::id},
    Field{"text", &MisionDia::text},
    Field{"sessions", &MisionDia::sessions},
    Field{"primer_paso", &MisionDia::primer_paso},
    Field{"intencion", &MisionDia::intencion},
};

// A new member of Rutina needs an entry here to reach the page.
constexpr std::tuple kRutinaFields{
    Field{"id", &Rutina::id},
    Field{"nombre", &Rutina::nombre},
    Field{"hora", &Rutina::hora},
    Field{"dias", &Rutina::dias},
    Field{"aviso_min_antes", &Rutina::aviso_min_antes},
    Field{"activa", &Rutina::activa},
    Field{"last_done", &Rutina::last_done},
    Field{"fecha", &Rutina::fecha},
    Field{"cada_meses", &Rutina::cada_meses},
    Field{"cada_dias", &Rutina::cada_dias},
    Field{"solo_habiles", &Rutina::solo_habiles},
    Field{"ambito", &Rutina::ambito},
};

// Nothing marks `dias` as JSON, so it is written like `nombre`, as plain text the reader must
// parse again.
constexpr std::tuple kHorarioFields{
    Field{"id", &Horario::id},
    Field{"nombre", &Horario::nombre},
    Field{"dias", &Horario::dias},
    Field{"color", &Horario::color},
};

}  // namespace

void to_json(OrderedJson& j, const Tarea& t) { fields_to_json(j, t, kTareaFields); }
// Must append: answer_rows passes a buffer already holding the bracket, earlier rows and
// separator.
void write_json(std::string& out, const Tarea& t) { append_fields_json(out, t, kTareaFields); }
void to_json(OrderedJson& j, const ItemActividad& item) { fields_to_json(j, item, kItemActividadFields); }
void write_json(std::string& out, const ItemActividad& item) { append_fields_json(out, item, kItemActividadFields); }
void to_json(OrderedJson& j, const MisionDia& m) { fields_to_json(j, m, kMisionDiaFields); }
void to_json(OrderedJson& j, const Rutina& r) { fields_to_json(j, r, kRutinaFields); }
void to_json(OrderedJson& j, const Horario& h) { fields_to_json(j, h, kHorarioFields); }

}  // namespace nuvel::planning
