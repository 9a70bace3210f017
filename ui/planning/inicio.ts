// Inicio's own rules: the small tasks offered as the day's mission and their
// order, the head's context line, and whether anything is left for today.
// The order differs from the native recommendation's on purpose: here a task
// of the slot active now leads, then tasks free of any schedule.

import { temaText, temaTextFmt } from '$story/texts';
import { leftText } from './words';
import { isSmallTaskWaiting, routineAppliesToday, type Today } from './reminders/rules';
import { currentSlot, horaToMinutes, parseDias, slotEnded } from './horarios';
import type { Horario, Rutina, Tarea } from './records';

export interface PickContext {
  horarios: readonly Horario[];
  // The name of the slot active now, if any.
  actual: string | null;
  nowMin: number;
  weekday: number;
}

function scheduleOf(t: Tarea, horarios: readonly Horario[]): Horario | undefined {
  return t.ambito ? horarios.find((h) => h.nombre === t.ambito) : undefined;
}

// 0 the slot active now, 1 no schedule, 2 a slot today still to come or
// running, 3 no slot today, 4 today's slot is over.
export function scopeClass(t: Tarea, ctx: PickContext): number {
  if (t.ambito && t.ambito === ctx.actual) return 0;
  const h = scheduleOf(t, ctx.horarios);
  if (!h) return 1;
  if (parseDias(h.dias)[String(ctx.weekday)] === undefined) return 3;
  return slotEnded(h, ctx.nowMin, ctx.weekday) ? 4 : 2;
}

const effortRank = (e: string) => (e === 'alta' ? 0 : e === 'media' ? 1 : 2);

export function comparePick(a: Tarea, b: Tarea, ctx: PickContext): number {
  if (a.prioridad !== b.prioridad) return a.prioridad ? -1 : 1;
  const scope = scopeClass(a, ctx) - scopeClass(b, ctx);
  if (scope !== 0) return scope;
  const effort = effortRank(a.esfuerzo) - effortRank(b.esfuerzo);
  if (effort !== 0) return effort;
  return a.created < b.created ? -1 : a.created > b.created ? 1 : 0;
}

export function pickCandidates(tasks: readonly Tarea[], ctx: PickContext): Tarea[] {
  return tasks.filter((t) => isSmallTaskWaiting(t, ctx.horarios, ctx.weekday)).sort((a, b) => comparePick(a, b, ctx));
}

// All of up to four; three of more, with the engine's controls after them.
export function shownPickCount(total: number): number {
  return total <= 4 ? total : 3;
}

// Each star twinkles on its own beat, so a list never blinks in step.
export function starTiming(id: number): { delayMs: number; durationMs: number } {
  return { delayMs: -((id * 733) % 12_000), durationMs: 10_000 + ((id * 197) % 6_000) };
}

// No task is both open and still for today.
export function tasksClean(tasks: readonly Tarea[]): boolean {
  return !tasks.some((t) => !t.done && !t.pospuesta);
}

// No routine is still waiting later today: active, due today, not attended
// today and its time not yet passed.
export function routinesClean(routines: readonly Rutina[], day: Today): boolean {
  return !routines.some(
    (r) =>
      r.activa && r.last_done !== day.today && routineAppliesToday(r, day) && horaToMinutes(r.hora) > day.minuteOfDay,
  );
}

export interface HeadContext {
  title: string;
  line: string;
}

// The slot beginning next today: the earliest start later than now, the first
// in list order on a tie.
function nextSlot(
  horarios: readonly Horario[],
  nowMin: number,
  weekday: number,
): { nombre: string; hora: string; start: number } | null {
  let best: { nombre: string; hora: string; start: number } | null = null;
  for (const h of horarios) {
    const tramo = parseDias(h.dias)[String(weekday)];
    if (!tramo || typeof tramo.i !== 'string') continue;
    const start = horaToMinutes(tramo.i);
    if (start > nowMin && (best === null || start < best.start)) best = { nombre: h.nombre, hora: tramo.i, start };
  }
  return best;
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
