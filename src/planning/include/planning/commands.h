#pragma once
// The planning command bodies, in the order of the command table. Each takes
// the application state first, checks what needs no database before it locks
// the database mutex, and answers its record, null or one error text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "core/estado_app.h"
#include "core/result.h"
#include "planning/records.h"

namespace nuvel::planning {

// Capture and the list.
Result<Tarea> add_task(EstadoApp& state, const std::string& text, std::optional<std::string> ambito);
// Every task as a JSON array of `Tarea`, written row by row: the list can be
// thousands long and is answered whole.
Result<JsonText> list_tasks(EstadoApp& state);

// Editing and deferral.
Result<void> update_task(EstadoApp& state, std::int64_t id, const std::string& text, const std::string& esfuerzo,
                         std::int64_t duracion_est);
Result<void> set_esfuerzo(EstadoApp& state, std::int64_t id, const std::string& esfuerzo);
Result<void> set_priority(EstadoApp& state, std::int64_t id, bool value);
Result<void> set_ambito(EstadoApp& state, const std::string& kind, std::int64_t id, std::optional<std::string> ambito);
Result<void> set_intencion(EstadoApp& state, std::int64_t id, const std::string& intencion);
Result<void> set_first_step(EstadoApp& state, std::int64_t id, const std::string& step);
Result<void> delete_task(EstadoApp& state, std::int64_t id);
Result<void> defer_task(EstadoApp& state, std::int64_t id);
Result<void> undefer_task(EstadoApp& state, std::int64_t id);
Result<void> defer_all_tasks(EstadoApp& state);

// The day's mission and completion.
Result<void> set_done(EstadoApp& state, std::int64_t id, bool done);
Result<void> set_vuro(EstadoApp& state, std::int64_t id);
Result<std::optional<MisionDia>> get_vuro(EstadoApp& state);
Result<void> clear_vuro(EstadoApp& state);

// Focus sessions, work stretches and learned durations.
Result<void> record_session(EstadoApp& state, std::int64_t task_id, std::int64_t minutes);
Result<void> record_tramo_trabajo(EstadoApp& state, std::int64_t task_id, std::int64_t minutes);
Result<void> record_actual_time(EstadoApp& state, std::int64_t id, std::int64_t minutes);

// Routines and dated events.
Result<void> add_routine(EstadoApp& state, const std::string& nombre, const std::string& hora, const std::string& dias,
                         std::int64_t aviso_min_antes, const std::string& fecha, std::int64_t cada_meses,
                         std::optional<std::string> ambito, std::int64_t cada_dias, bool solo_habiles);
Result<void> update_routine(EstadoApp& state, std::int64_t id, const std::string& nombre, const std::string& hora,
                            const std::string& dias, std::int64_t aviso_min_antes, const std::string& fecha,
                            std::int64_t cada_meses, std::int64_t cada_dias, bool solo_habiles);
Result<void> toggle_routine(EstadoApp& state, std::int64_t id, bool activa);
Result<void> delete_routine(EstadoApp& state, std::int64_t id);
Result<std::vector<Rutina>> list_routines(EstadoApp& state);
Result<void> attend_routine(EstadoApp& state, std::int64_t id);

// The next task to suggest; every argument may be absent.
Result<std::optional<Tarea>> next_task(EstadoApp& state, std::optional<std::vector<std::int64_t>> exclude,
                                       std::optional<std::string> energy, std::optional<std::int64_t> minutes,
                                       std::optional<std::string> ambito, std::optional<std::int64_t> today,
                                       std::optional<std::int64_t> now_min);

// Schedules and labels.
Result<void> add_horario(EstadoApp& state, const std::string& nombre, const std::string& dias,
                         const std::string& color);
Result<void> update_horario(EstadoApp& state, std::int64_t id, const std::string& nombre, const std::string& dias,
                            const std::string& color);
Result<void> delete_horario(EstadoApp& state, std::int64_t id);
Result<std::vector<Horario>> list_horarios(EstadoApp& state);

// Journal notes and moods.
Result<void> add_note(EstadoApp& state, const std::string& text, std::optional<std::string> ambito);
Result<void> add_mood(EstadoApp& state, const std::string& nivel, std::optional<std::string> ambito);

// The activity chronicle, newest first, written as a JSON array of
// `ItemActividad`; it is answered whole.
Result<JsonText> list_activity(EstadoApp& state);
Result<void> delete_activity(EstadoApp& state, const std::string& kind, std::int64_t id);
// Deletes the finished tasks that `history_protection` no longer protects
// and answers how many.
Result<std::int64_t> delete_old_done(EstadoApp& state);

// The title of the web page at a pasted address, or the address exactly as it
// came whenever there is none to be had; never an error. It waits for the
// network, so it runs on the runtime.
Result<std::string> titulo_para_url(const std::string& url);

}  // namespace nuvel::planning
