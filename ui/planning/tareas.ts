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

// The tasks in three runs, each in the list's newest-first order: those
// ranked 0 first, then 1, then 2.
function byRank(tasks: readonly Tarea[], rank: (t: Tarea) => number): Tarea[] {
  const runs: Tarea[][] = [[], [], []];
  for (const t of tasks) runs[rank(t)].push(t);
  return runs[0].concat(runs[1], runs[2]);
}

// Whether each scope is off today, asked of its schedule once per scope
// rather than once per task: a list holds thousands of tasks and a handful
// of scopes.
function offScopes(horarios: readonly Horario[], now: Now): (ambito: string | null) => boolean {
  const known = new Map<string, boolean>();
  return (ambito) => {
    if (!ambito) return false;
    let off = known.get(ambito);
    if (off === undefined) known.set(ambito, (off = scopeOffToday(ambito, horarios, now)));
    return off;
  };
}

export function taskLists(tasks: readonly Tarea[], horarios: readonly Horario[], now: Now): TaskLists {
  const scopeOff = offScopes(horarios, now);
  const pending: Tarea[] = [];
  const postponed: Tarea[] = [];
  const notToday: Tarea[] = [];
  for (const t of tasks) {
    if (t.done) continue;
    if (t.pospuesta) postponed.push(t);
    else if (!t.prioridad && scopeOff(t.ambito)) notToday.push(t);
    else pending.push(t);
  }
  return {
    pending: byRank(pending, (t) => (t.es_vuro ? 0 : t.prioridad ? 1 : 2)),
    postponed,
    notToday: byRank(notToday, (t) => (t.es_vuro ? 0 : 2)),
  };
}

export interface TaskGroup {
  // The schedule's name; null for the tasks of no schedule ("Otros").
  nombre: string | null;
  color: string | null;
  tasks: Tarea[];
}

// The tasks of each schedule of `order` that has any, in the list's order;
// one pass over the tasks.
function bySchedule(tasks: readonly Tarea[], horarios: readonly Horario[], order: readonly Horario[]): TaskGroup[] {
  const own = new Map<string, Tarea[]>();
  for (const t of tasks) {
    if (!t.ambito) continue;
    const list = own.get(t.ambito);
    if (list) list.push(t);
    else own.set(t.ambito, [t]);
  }
  const groups: TaskGroup[] = [];
  const seen = new Set<string>();
  for (const h of order) {
    // No task is in a schedule without a name, as for `scheduleNamed`.
    if (!h.nombre || seen.has(h.nombre)) continue;
    seen.add(h.nombre);
    const list = own.get(h.nombre);
    // A name given twice keeps the colour of its first schedule.
    if (list) groups.push({ nombre: h.nombre, color: scheduleNamed(h.nombre, horarios)!.color, tasks: list });
  }
  return groups;
}

// null: the pending card is one flat list.
export function pendingGroups(
  pending: readonly Tarea[],
  horarios: readonly Horario[],
  actual: string | null,
): TaskGroup[] | null {
  const names = new Set(horarios.map((h) => h.nombre).filter((n) => !!n));
  const named = (t: Tarea) => t.ambito !== null && names.has(t.ambito);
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

// Every task's id in the screen's order, as `tasksShown` draws them: a
// task's place there, plus one, is how many rows draw it.
export function drawnOrder(lists: TaskLists, groups: TaskGroup[] | null, offGroups: TaskGroup[]): number[] {
  return [...(groups ? groups.map((g) => g.tasks) : [lists.pending]), lists.postponed, ...offGroups.map((g) => g.tasks)]
    .flat()
    .map((t) => t.id);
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
