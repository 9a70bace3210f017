/*
 * Registers the commands for tasks, routines, schedules, sessions and the activity list. Each row
 * gives the name the page calls, the mode, the planning function and its inputs in order. Nearly
 * all take the state and run as Mode::Sync; the title lookup at the end does neither. The quoted
 * argument names are what the page has to send, so renaming one here means changing the callers
 * too.
 */
#include "app/command_table.h"
#include "planning/commands.h"

namespace nuvel {

void add_planning_commands(CommandTable& t) {
  using namespace planning;
  t.add("add_task", Mode::Sync, add_task, in::state, in::text("text"), in::optional_text("ambito"));
  t.add("list_tasks", Mode::Sync, list_tasks, in::state);
  // Replaces text, effort and estimate together, and none of the three is optional, so a caller
  // changing one has to send the others as well.
  t.add("update_task", Mode::Sync, update_task, in::state, in::integer("id"), in::text("text"), in::text("esfuerzo"),
        in::integer("duracionEst"));
  t.add("set_done", Mode::Sync, set_done, in::state, in::integer("id"), in::boolean("done"));
  t.add("delete_task", Mode::Sync, delete_task, in::state, in::integer("id"));
  t.add("defer_task", Mode::Sync, defer_task, in::state, in::integer("id"));
  t.add("undefer_task", Mode::Sync, undefer_task, in::state, in::integer("id"));
  t.add("defer_all_tasks", Mode::Sync, defer_all_tasks, in::state);
  t.add("set_esfuerzo", Mode::Sync, set_esfuerzo, in::state, in::integer("id"), in::text("esfuerzo"));
  t.add("set_priority", Mode::Sync, set_priority, in::state, in::integer("id"), in::boolean("value"));
  // One command covers several kinds of row, so the id is sent with its kind. The scope is
  // optional here, as in add_task.
  t.add("set_ambito", Mode::Sync, set_ambito, in::state, in::text("kind"), in::integer("id"),
        in::optional_text("ambito"));
  t.add("set_intencion", Mode::Sync, set_intencion, in::state, in::integer("id"), in::text("intencion"));
  t.add("set_first_step", Mode::Sync, set_first_step, in::state, in::integer("id"), in::text("step"));
  t.add("set_vuro", Mode::Sync, set_vuro, in::state, in::integer("id"));
  t.add("get_vuro", Mode::Sync, get_vuro, in::state);
  t.add("clear_vuro", Mode::Sync, clear_vuro, in::state);
  t.add("record_session", Mode::Sync, record_session, in::state, in::integer("taskId"), in::integer("minutes"));
  // Takes the same inputs as record_session and differs only in the function called, so a mix-up
  // of the two names would go unnoticed by the argument checks.
  t.add("record_tramo_trabajo", Mode::Sync, record_tramo_trabajo, in::state, in::integer("taskId"),
        in::integer("minutes"));
  t.add("record_actual_time", Mode::Sync, record_actual_time, in::state, in::integer("id"), in::integer("minutes"));
  t.add("add_routine", Mode::Sync, add_routine, in::state, in::text("nombre"), in::text("hora"), in::text("dias"),
        in::integer("avisoMinAntes"), in::text("fecha"), in::integer("cadaMeses"), in::optional_text("ambito"),
        in::integer("cadaDias"), in::boolean("soloHabiles"));
  // Unlike add_routine it has no "ambito" input; a scope is changed through set_ambito. Keep the
  // order of the inputs in mind when copying between the two rows.
  t.add("update_routine", Mode::Sync, update_routine, in::state, in::integer("id"), in::text("nombre"),
        in::text("hora"), in::text("dias"), in::integer("avisoMinAntes"), in::text("fecha"), in::integer("cadaMeses"),
        in::integer("cadaDias"), in::boolean("soloHabiles"));
  t.add("toggle_routine", Mode::Sync, toggle_routine, in::state, in::integer("id"), in::boolean("activa"));
  t.add("delete_routine", Mode::Sync, delete_routine, in::state, in::integer("id"));
  t.add("list_routines", Mode::Sync, list_routines, in::state);
  t.add("attend_routine", Mode::Sync, attend_routine, in::state, in::integer("id"));
  // Every argument from the page is optional, so it can be called with none of them.
  t.add("next_task", Mode::Sync, next_task, in::state, in::optional_integer_list("exclude"),
        in::optional_text("energy"), in::optional_integer("minutes"), in::optional_text("ambito"),
        in::optional_integer("today"), in::optional_integer("nowMin"));
  t.add("add_horario", Mode::Sync, add_horario, in::state, in::text("nombre"), in::text("dias"), in::text("color"));
  t.add("update_horario", Mode::Sync, update_horario, in::state, in::integer("id"), in::text("nombre"),
        in::text("dias"), in::text("color"));
  t.add("delete_horario", Mode::Sync, delete_horario, in::state, in::integer("id"));
  t.add("list_horarios", Mode::Sync, list_horarios, in::state);
  t.add("add_note", Mode::Sync, add_note, in::state, in::text("text"), in::optional_text("ambito"));
  t.add("add_mood", Mode::Sync, add_mood, in::state, in::text("nivel"), in::optional_text("ambito"));
  t.add("list_activity", Mode::Sync, list_activity, in::state);
  t.add("delete_activity", Mode::Sync, delete_activity, in::state, in::text("kind"), in::integer("id"));
  t.add("delete_old_done", Mode::Sync, delete_old_done, in::state);
  // Needs only the address, not the state.
  t.add("titulo_para_url", Mode::Async, titulo_para_url, in::text("url"));
}

}  // namespace nuvel
