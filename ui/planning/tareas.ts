// The Tareas rules: which of the three lists an open task belongs in, and how
// the pending and not-today lists are grouped by schedule.

import type { ClockReading } from '$base/clock';
import { parseDias, slotEnded } from './horarios';
import { RowBudget, type ShownGroup } from './paging';
import type { Horario, Tarea } from './records';

type Now = Pick<ClockReading, 'minuteOfDay' | 'weekday'>;

function scheduleNamed(nombre: string | null, horarios: readonly Horario[]): Horario | undefined {
  return nombre ? horarios.find((h) => h.nombre === nombre) : undefined;
}

// A scope has nothing more today when its schedule's slot has ended, or the
// schedule has days but none today. A plain label never is.
export function scopeOffToday(ambito: string | null, horarios: readonly Horario[], now: Now): boolean {
  const h = scheduleNamed(ambito, horarios);
  if (!h) return false;
  if (slotEnded(h, now.minuteOfDay, now.weekday)) return true;
  const days = Object.keys(parseDias(h.dias)).filter((k) => /^[0-6]$/.test(k));
  return days.length > 0 && !days.includes(String(now.weekday));
}

export interface TaskLists {
  pending: Tarea[];
  postponed: Tarea[];
  notToday: Tarea[];
}

// Array.prototype.sort is stable, so equal tasks keep the list's newest-first order.
const rank = (t: Tarea, byPriority: boolean) => (t.es_vuro ? 0 : byPriority && t.prioridad ? 1 : 2);

export function taskLists(tasks: readonly Tarea[], horarios: readonly Horario[], now: Now): TaskLists {
  const open = tasks.filter((t) => !t.done);
  const postponed = open.filter((t) => t.pospuesta);
  const rest = open.filter((t) => !t.pospuesta);
  const off = (t: Tarea) => !t.prioridad && scopeOffToday(t.ambito, horarios, now);
  return {
    pending: rest.filter((t) => !off(t)).sort((a, b) => rank(a, true) - rank(b, true)),
    postponed,
    notToday: rest.filter(off).sort((a, b) => rank(a, false) - rank(b, false)),
  };
}

// Tareas shows as cleared when nothing open is left but postponed tasks.
export function tasksClean(tasks: readonly Tarea[]): boolean {
  return !tasks.some((t) => !t.done && !t.pospuesta);
}

export interface TaskGroup {
  // The schedule's name; null for the tasks of no schedule ("Otros").
  nombre: string | null;
  color: string | null;
  tasks: Tarea[];
}

function bySchedule(tasks: readonly Tarea[], horarios: readonly Horario[], order: readonly Horario[]): TaskGroup[] {
  const groups: TaskGroup[] = [];
  for (const h of order) {
    // No task is in a schedule without a name, as for `scheduleNamed`.
    if (!h.nombre || groups.some((g) => g.nombre === h.nombre)) continue;
    const own = tasks.filter((t) => t.ambito === h.nombre);
    // A name given twice keeps the colour of its first schedule.
    if (own.length) groups.push({ nombre: h.nombre, color: scheduleNamed(h.nombre, horarios)!.color, tasks: own });
  }
  return groups;
}

// null: the pending card is one flat list.
export function pendingGroups(
  pending: readonly Tarea[],
  horarios: readonly Horario[],
  actual: string | null,
): TaskGroup[] | null {
  const named = (t: Tarea) => !!scheduleNamed(t.ambito, horarios);
  if (!pending.some(named)) return null;
  const current = horarios.filter((h) => h.nombre === actual);
  const groups = bySchedule(pending, horarios, [...current, ...horarios.filter((h) => h.nombre !== actual)]);
  const others = pending.filter((t) => !named(t));
  if (others.length === 0) return groups;
  const otros: TaskGroup = { nombre: null, color: null, tasks: others };
  return groups[0]?.nombre === actual && actual !== null ? [...groups, otros] : [otros, ...groups];
}

export function notTodayGroups(notToday: readonly Tarea[], horarios: readonly Horario[]): TaskGroup[] {
  return bySchedule(notToday, horarios, horarios);
}

// What Tareas draws of its lists within the first `limit` rows, in the
// screen's order: pending (in its groups, when grouped), postponed, not for
// today. A group keeps all its tasks beside the ones drawn, for the actions
// that take the whole group.
export interface TasksShown {
  pending: Tarea[];
  groups: ShownGroup<TaskGroup, Tarea>[] | null;
  postponed: Tarea[];
  offGroups: ShownGroup<TaskGroup, Tarea>[];
  // Every row of the three lists, drawn or not.
  total: number;
}

export function tasksShown(
  lists: TaskLists,
  groups: TaskGroup[] | null,
  offGroups: TaskGroup[],
  limit: number,
): TasksShown {
  const take = new RowBudget(limit);
  const rowsOf = (g: TaskGroup) => g.tasks;
  const shownGroups = groups ? take.groups(groups, rowsOf) : null;
  return {
    pending: groups ? [] : take.rows(lists.pending),
    groups: shownGroups,
    postponed: take.rows(lists.postponed),
    offGroups: take.groups(offGroups, rowsOf),
    total: lists.pending.length + lists.postponed.length + lists.notToday.length,
  };
}
