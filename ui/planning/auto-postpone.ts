// Tasks scoped to a schedule are put off until tomorrow once that schedule's
// slot has been over for the minutes the user chose (`auto_postpone_mins`).

import { invoke } from '$base/invoke';
import { getSetting } from '$base/settings';
import { bumpTick } from '$base/ui-state.svelte';
import type { ClockReading } from '$base/clock';
import { engineState } from './engine.svelte';
import { slotEndToday } from './horarios';
import { horariosState } from './horarios-state.svelte';
import { taskList } from './task-list.svelte';
import type { Horario, Tarea } from './records';

export const AUTO_POSTPONE_SETTING = 'auto_postpone_mins';

// The minutes after a slot's end, or null when switched off or unreadable.
// Leading digits count and the rest is ignored, as the stored choices are
// plain numbers.
export function postponeAfter(stored: string | null | undefined): number | null {
  if (typeof stored !== 'string' || stored === 'off') return null;
  const digits = /^\d+/.exec(stored);
  return digits ? Number(digits[0]) : null;
}

// The open tasks whose slot ended at least `after` minutes ago today. The
// mission, a task the engine holds, tasks already put off today and tasks
// without a scope, or scoped to a label, stay.
export function tasksToPostpone(
  tasks: readonly Tarea[],
  horarios: readonly Horario[],
  engineTaskId: number | null,
  at: ClockReading,
  after: number,
): Tarea[] {
  return tasks.filter((t) => {
    if (t.done || t.pospuesta || t.es_vuro || t.id === engineTaskId || !t.ambito) return false;
    const horario = horarios.find((h) => h.nombre === t.ambito);
    const end = horario ? slotEndToday(horario, at.weekday) : null;
    if (end === null) return false;
    const late = at.minuteOfDay - end;
    return late >= after && late < 1440;
  });
}

let running = false;

// One run at a time: a clock change during a run starts nothing. The screens
// are refreshed when at least one task was put off.
export async function autoPostpone(at: ClockReading): Promise<void> {
  if (running) return;
  running = true;
  try {
    let stored: string | null = null;
    try {
      stored = await getSetting(AUTO_POSTPONE_SETTING);
    } catch {
      return;
    }
    const after = postponeAfter(stored);
    if (after === null) return;
    let tasks: Tarea[] = [];
    try {
      tasks = await taskList.load();
    } catch {
      return;
    }
    const due = tasksToPostpone(tasks, horariosState.horarios, engineState.task?.id ?? null, at, after);
    if (due.length === 0) return;
    const results = await Promise.allSettled(due.map((t) => invoke('defer_task', { id: t.id })));
    if (results.some((r) => r.status === 'fulfilled')) bumpTick();
  } finally {
    running = false;
  }
}
