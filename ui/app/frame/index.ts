// What the root layout offers the screens and story styles.
//
// Shared records (reactive; read them in markup or `$derived`, write fields):
//   uiState        ($base/ui-state.svelte) focus session, the ambient and
//                  accent preferences
//   planningState  ($planning/planning-state.svelte) the task engine's active
//                  task, the session's task, task conversion, shared notes
//   refreshTicks   bumpTick() after changing data that screens list (screens
//                  reload when `tick` moves); bumpNotifTick() after changing
//                  anything reminders depend on
//   interfaceClock ($base/clock.svelte) the minute of the day, today's local date and weekday;
//                  moves at most once a minute, re-read every 30 s
//   horariosState  ($planning/horarios-state.svelte) the schedules, and
//                  `actual`, the name of the slot active now
//   doneToday      ($planning/reminders/state.svelte) today's finished tasks and missions
//
// Properties on the root element (the theme colours' defaults are in the page
// shell, app.html; read those alone, the others with a fallback):
//   --app-bg, --app-suave           page background and soft surface, tinted by the slot
//   --tema-acento, --tema-acento-text and --tema-<key>   the story's, tinted by the slot
//   --franja-color, --franja-dur, --horario-color        the schedule band and flame colour
//   --composer-h                    the capture bar's height
//   --fecha, --hora, --random       for story styles
//   --logros, --racha, --tareas-hoy, --misiones-hoy, --objetos-obtenidos,
//   --objetos-lista, --viaje-paso-actual, --viaje-paso-siguiente, --viaje-porcentaje
// Classes on the root element: `oscuro` (dark scheme), `pausa-ambiente`
// (ambient animations paused).
//
// The capture bar: $planning/Composer.svelte, given the placeholder to show,
// sits in the frame's bar on every route but Ajustes and the editor.

export { uiState, refreshTicks, bumpTick, bumpNotifTick, type UiState } from '$base/ui-state.svelte';
export { planningState, type ConvertTask, type SharedNota } from '$planning/planning-state.svelte';
export { interfaceClock } from '$base/clock.svelte';
export { tintHue } from './tint';
