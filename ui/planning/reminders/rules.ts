// When the desktop raises a reminder by itself: a routine about to be due, the
// daily nudge about small tasks, and the mission insistence. Pure rules over
// what Inicio has loaded and the interface clock; each answer names the key
// under which a reminder is shown at most once.

import { horaToMinutes, parseDias } from '../horarios';
import type { Horario, MisionDia, Rutina, Tarea } from '../records';

export interface Today {
  minuteOfDay: number;
  today: string; // YYYY-MM-DD, local
  weekday: number; // 0 = Sunday
}

export function routineAppliesToday(r: Rutina, day: Today): boolean {
  if (r.fecha) return r.fecha === day.today;
  const w = day.weekday;
  if (r.dias === 'diario') return true;
  if (r.dias === 'L-V') return w >= 1 && w <= 5;
  if (r.dias === 'S-D') return w === 0 || w === 6;
  if (/^[01]{7}$/.test(r.dias)) return r.dias[w] === '1';
  return true;
}

// Still to come today: active, due today, not attended today, its minute not
// yet gone (a routine of this very minute is still to come).
export function pendingLaterToday(r: Rutina, day: Today): boolean {
  return (
    r.activa && r.last_done !== day.today && routineAppliesToday(r, day) && day.minuteOfDay <= horaToMinutes(r.hora)
  );
}

// What Inicio's and Eventos' navigation show as cleared: nothing left to come today.
export function routinesClean(routines: readonly Rutina[], day: Today): boolean {
  return !routines.some((r) => pendingLaterToday(r, day));
}

// The routine due soon: of the active ones still open today, the one with the
// earliest time whose warning window (its minutes before, up to 5 after) holds
// the clock.
export function routineDueSoon(routines: readonly Rutina[], dismissed: ReadonlySet<number>, day: Today): Rutina | null {
  let best: Rutina | null = null;
  let bestTarget = Infinity;
  for (const r of routines) {
    if (!r.activa || r.last_done === day.today || dismissed.has(r.id) || !routineAppliesToday(r, day)) continue;
    const target = horaToMinutes(r.hora);
    if (target - r.aviso_min_antes <= day.minuteOfDay && day.minuteOfDay <= target + 5 && target < bestTarget) {
      best = r;
      bestTarget = target;
    }
  }
  return best;
}

export function routineKey(r: Rutina, day: Today): string {
  return `${r.id}-${day.today}`;
}

export function routineBody(r: Rutina): string {
  return `${r.nombre} · ${r.hora}`;
}

// The daily reminder's key once its hour has come, else null; `daily` is the
// stored `daily_notif` ("HH:MM" or "off").
export function dailyReminderKey(daily: string, day: Today): string | null {
  if (!daily.includes(':')) return null;
  const [h, m] = daily.split(':').map(Number);
  if (!(day.minuteOfDay >= h * 60 + m)) return null;
  return 'daily-' + day.today;
}

// A task of this scope counts today: no schedule of that name, one without
// days, or one with a slot today.
export function scopeWaitsToday(ambito: string | null, horarios: readonly Horario[], weekday: number): boolean {
  const h = horarios.find((x) => x.nombre === ambito);
  if (!h) return true;
  const dias = parseDias(h.dias);
  return Object.keys(dias).length === 0 || dias[String(weekday)] !== undefined;
}

export type InsistLevel = 'suave' | 'media' | 'firme';
export const INSIST_LEVELS: readonly InsistLevel[] = ['suave', 'media', 'firme'];

// A level counts only on the day it was chosen.
export function insistLevelFor(stored: string | null, storedDay: string | null, today: string): InsistLevel {
  return storedDay === today && (INSIST_LEVELS as readonly string[]).includes(stored ?? '')
    ? (stored as InsistLevel)
    : 'media';
}

export const DEFAULT_INSIST_HORAS = '13:00,17:00';

// The nudge hours as minutes, ascending; a one-digit hour counts here.
export function insistMinutes(stored: string | null): number[] {
  return (stored ?? DEFAULT_INSIST_HORAS)
    .split(',')
    .map((p) => p.trim())
    .filter((p) => /^\d{1,2}:\d{2}$/.test(p))
    .map((p) => {
      const [h, m] = p.split(':').map(Number);
      return h * 60 + m;
    })
    .sort((a, b) => a - b);
}

// The keys of the insistence nudges due now: none once the mission has a
// focus session today; the first hour only at "media", every hour at "firme".
export function missionNudgeKeys(
  mission: MisionDia | null,
  level: InsistLevel,
  hours: readonly number[],
  day: Today,
): string[] {
  if (!mission || level === 'suave' || (mission.sessions ?? 0) > 0) return [];
  const considered = level === 'firme' ? hours : hours.slice(0, 1);
  return considered.filter((v) => v <= day.minuteOfDay).map((v) => `insist-${mission.id}-${v}-${day.today}`);
}

// Tasks finished today, the mission apart.
export function doneTodayCounts(tasks: readonly Tarea[], today: string): { tareas: number; misiones: number } {
  let tareas = 0;
  let misiones = 0;
  for (const t of tasks) {
    if (!t.done || !t.done_at?.startsWith(today)) continue;
    if (t.es_vuro) misiones += 1;
    else tareas += 1;
  }
  return { tareas, misiones };
}
