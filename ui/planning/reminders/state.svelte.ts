// What the desktop reminders keep beyond one showing of Inicio, and the
// counts of today's finished work that the root layout publishes.

import { localDate } from '$base/clock';
import { invoke } from '$base/invoke';
import { getSetting, setSetting } from '$base/settings';
import type { Tarea } from '../records';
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

export const doneToday: { tareas: number; misiones: number } = $state({ tareas: 0, misiones: 0 });

// A failure keeps the previous counts.
export async function refreshDoneToday(): Promise<void> {
  try {
    const counts = doneTodayCounts(await invoke<Tarea[]>('list_tasks'), localDate(new Date()));
    if (counts.tareas !== doneToday.tareas) doneToday.tareas = counts.tareas;
    if (counts.misiones !== doneToday.misiones) doneToday.misiones = counts.misiones;
  } catch {
    // Keep the old counts.
  }
}

// Marks a task done, or open again, and recounts today's work at once: the
// counts must not wait for an award that may fail or never come.
export async function setTaskDone(id: number, done: boolean): Promise<void> {
  await invoke('set_done', { id, done });
  void refreshDoneToday();
}
