// Inicio's own rules: the small tasks offered as the day's mission and their
// order, the head's context line, and whether anything is left for today.
// The order differs from the native recommendation's on purpose: here a task
// of the slot active now leads, then tasks free of any schedule.

import { temaText, temaTextFmt } from '$story/texts';
import { leftText } from './words';
import { scopeWaitsToday } from './reminders/rules';
import { currentSlot, horaToMinutes, nextSlot, parseDias, slotEnded } from './horarios';
import type { Horario, Rutina, Tarea } from './records';

export interface PickContext {
  horarios: readonly Horario[];
  // The name of the slot active now, if any.
  actual: string | null;
  nowMin: number;
  weekday: number;
}

// 0 the slot active now, 1 no schedule, 2 a slot today still to come or
// running, 3 no slot today, 4 today's slot is over.
export function scopeClass(ambito: string | null, ctx: PickContext): number {
  if (ambito && ambito === ctx.actual) return 0;
  const h = ambito ? ctx.horarios.find((x) => x.nombre === ambito) : undefined;
  if (!h) return 1;
  if (parseDias(h.dias)[String(ctx.weekday)] === undefined) return 3;
  return slotEnded(h, ctx.nowMin, ctx.weekday) ? 4 : 2;
}

const effortRank = (e: string) => (e === 'alta' ? 0 : e === 'media' ? 1 : 2);

// The tasks waiting today: open, not the mission, not put off today, and not
// tied to a schedule that has days but none today (unless marked as
// priority); priority first, then by scope class, effort (alta, media,
// anything else) and age. A list of many tasks shares a few scopes, and
// reading one parses its schedule's days: each is read once.
export function pickCandidates(tasks: readonly Tarea[], ctx: PickContext): Tarea[] {
  const scopes = new Map<string | null, { today: boolean; scope: number }>();
  const kept: Array<{ t: Tarea; scope: number; effort: number }> = [];
  for (const t of tasks) {
    if (t.done || t.es_vuro || t.pospuesta) continue;
    let known = scopes.get(t.ambito);
    if (known === undefined) {
      known = { today: scopeWaitsToday(t.ambito, ctx.horarios, ctx.weekday), scope: scopeClass(t.ambito, ctx) };
      scopes.set(t.ambito, known);
    }
    if (t.prioridad || known.today) kept.push({ t, scope: known.scope, effort: effortRank(t.esfuerzo) });
  }
  kept.sort((a, b) => {
    if (a.t.prioridad !== b.t.prioridad) return a.t.prioridad ? -1 : 1;
    if (a.scope !== b.scope) return a.scope - b.scope;
    if (a.effort !== b.effort) return a.effort - b.effort;
    return a.t.created < b.t.created ? -1 : a.t.created > b.t.created ? 1 : 0;
  });
  return kept.map((k) => k.t);
}

// What the pick list reads of the clock: the weekday and the scope class of
// each schedule. Inicio orders its list again only when this changes, not at
// every minute.
export function pickClock(horarios: readonly Horario[], nowMin: number, weekday: number): string {
  const ctx = { horarios, actual: null, nowMin, weekday };
  return `${weekday}:${horarios.map((h) => scopeClass(h.nombre, ctx)).join('')}`;
}

// All of up to four; three of more, with the engine's controls after them.
export function shownPickCount(total: number): number {
  return total <= 4 ? total : 3;
}

// Each star twinkles on its own beat, so a list never blinks in step.
export function starTiming(id: number): { delayMs: number; durationMs: number } {
  return { delayMs: -((id * 733) % 12_000), durationMs: 10_000 + ((id * 197) % 6_000) };
}

// A star glows over the last tenth of each of its cycles, brightest at 94 %.
// The glow alone is played, when it comes round: an endless animation that
// stands still nine tenths of the time would keep the page drawing frames.
export const STAR_GLOW_FROM = 0.9;
export const STAR_GLOW_PEAK = (0.94 - STAR_GLOW_FROM) / (1 - STAR_GLOW_FROM);

// How long from `elapsedMs` after a star first showed until its next glow
// begins (more than 0, at most one cycle), and how long a glow lasts.
export function nextStarGlow(
  timing: { delayMs: number; durationMs: number },
  elapsedMs: number,
): { waitMs: number; glowMs: number } {
  const cycle = timing.durationMs;
  const sinceGlow = (((elapsedMs - timing.delayMs - STAR_GLOW_FROM * cycle) % cycle) + cycle) % cycle;
  return { waitMs: cycle - sinceGlow, glowMs: (1 - STAR_GLOW_FROM) * cycle };
}

// No routine is still waiting later today: active, due today, not attended
// today and its time not yet passed.
export interface HeadContext {
  title: string;
  line: string;
}

export function headContext(horarios: readonly Horario[], nowMin: number, weekday: number): HeadContext {
  const slot = currentSlot(horarios, nowMin, weekday);
  const next = nextSlot(horarios, nowMin, weekday);
  const then = next ? temaTextFmt('ctx_luego', { nombre: next.nombre, hora: next.hora }) : '';
  if (slot) {
    const parts = [temaTextFmt('ctx_queda', { t: leftText(slot.end - nowMin) })];
    if (next) parts.push(next.start > slot.end ? temaText('ctx_tiempo_libre_luego') : then);
    return { title: slot.nombre, line: parts.join(' · ') };
  }
  const title = temaText('disponible');
  if (!next) return { title, line: '' };
  const left = temaTextFmt('ctx_queda', { t: leftText(next.start - nowMin) });
  return { title, line: [temaText('ctx_tiempo_libre'), left, then].join(' · ') };
}

// The journey card's place while the journey is still being worked out: the
// height the card had when last shown (kept in the web view's storage), so
// the blocks below it are drawn where they stay; 0 when it showed no card.
// Without one, the default story's card at the window's narrowest.
export const JOURNEY_PLACE_KEY = 'nuvel_viaje_alto';
export const JOURNEY_PLACE_DEFAULT_PX = 91;
const JOURNEY_PLACE_MOST_PX = 600;

export function journeyPlace(stored: string | null | undefined): number {
  const n = typeof stored === 'string' && /^\d{1,4}$/.test(stored) ? Number(stored) : NaN;
  return n <= JOURNEY_PLACE_MOST_PX ? n : JOURNEY_PLACE_DEFAULT_PX;
}
