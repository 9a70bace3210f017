// What the desktop reminders keep beyond one showing of Inicio, and the
// counts of today's finished work that the root layout publishes.

import { localDate } from '$base/clock';
import { interfaceClock } from '$base/clock.svelte';
import { getSetting, setSetting } from '$base/settings';
import { taskList } from '../task-list.svelte';
import { doneTodayCounts, insistLevelFor, type InsistLevel } from './rules';

// Keys of the reminders already shown (or, for the daily one, decided) since
// the page loaded; leaving and re-entering Inicio keeps them.
export const shownReminderKeys = new Set<string>();

// Today's insistence level for the mission; null until read at Inicio's mount.
export const insistState: { level: InsistLevel | null } = $state({ level: null });

export async function loadInsistLevel(): Promise<void> {
  insistState.level = null;
  const today = localDate(new Date());
  try {
    const [stored, day] = await Promise.all([getSetting('vuro_insist'), getSetting('vuro_insist_dia')]);
    insistState.level = insistLevelFor(stored, day, today);
  } catch {
    insistState.level = 'media';
  }
}

// The mission card's level chips: the level changes at once, then it is
// stored for today; a failed store is passed on for Inicio's error line.
export async function writeInsistLevel(level: InsistLevel): Promise<void> {
  insistState.level = level;
  await setSetting('vuro_insist', level);
  await setSetting('vuro_insist_dia', localDate(new Date()));
}

// Counted from the shared task list; until it is first read, both are 0.
const counts = $derived(doneTodayCounts(taskList.value ?? [], interfaceClock.today));
const tareas = $derived(counts.tareas);
const misiones = $derived(counts.misiones);

export const doneToday: { readonly tareas: number; readonly misiones: number } = {
  get tareas() {
    return tareas;
  },
  get misiones() {
    return misiones;
  },
};

// The tick's read of the task list, shared with the screens that show it. A
// failure keeps the previous counts. An award moves no tick, and needs no
// read of its own: the task it was for was recounted when it was marked
// done (`setTaskDone`), and that read serves the tick.
export async function refreshDoneToday(): Promise<void> {
  await taskList.refresh().catch(() => {});
}
