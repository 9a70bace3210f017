// Reading schedules (`horarios`) on the interface side: their day slots
// against the clock, and schedule names recognised in typed text. Every
// helper takes the schedules in the order `list_horarios` answers them (by id)
// and the weekday and minute of one clock reading.

import { yesterdayOf } from './clock';

export interface Horario {
  id: number;
  nombre: string;
  // JSON text mapping a weekday key "0".."6" to a slot {i, f}; "{}" is a label.
  dias: string;
  color: string;
}

export interface CurrentSlot {
  id: number;
  nombre: string;
  color: string;
  // Minute at which the slot ends, counted from today's midnight.
  end: number;
}

export interface AmbitoTag {
  clean: string;
  ambito: string | null;
}

// A `dias` text as an object; anything that is not a JSON object (no writer
// of the system makes one) reads as having no slots.
export function parseDias(text: string | null | undefined): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(text || '{}');
    return value !== null && typeof value === 'object' && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

// "HH:MM" as minutes; NaN when a part is not a number or there is no ":".
// Unlike the native reading, which counts such a part 0, a NaN start or end
// makes every comparison false, so such a slot is never active nor ended.
export function horaToMinutes(text: string): number {
  if (typeof text !== 'string' || !text.includes(':')) return NaN;
  const [hours, minutes] = text.split(':');
  return Number(hours) * 60 + Number(minutes);
}

interface Bounds {
  start: number;
  end: number;
}

// A day's slot as start and end minutes; a slot whose `i` or `f` is not text
// counts as unreadable (NaN), never as midnight.
function slotOn(dias: Record<string, unknown>, weekday: number): Bounds | null {
  const key = String(weekday);
  if (!Object.hasOwn(dias, key)) return null;
  const slot = dias[key] as { i?: unknown; f?: unknown } | null;
  const read = (v: unknown) => (typeof v === 'string' ? horaToMinutes(v) : NaN);
  return { start: read(slot?.i), end: read(slot?.f) };
}

// The slot active at `nowMin` on `weekday`: today's own slot, or yesterday's
// slot that ran past midnight and is still running. The first schedule in
// list order that matches wins.
export function currentSlot(horarios: readonly Horario[], weekday: number, nowMin: number): CurrentSlot | null {
  for (const h of horarios) {
    const end = activeSlotEnd(parseDias(h.dias), weekday, nowMin);
    if (end !== null) return { id: h.id, nombre: h.nombre, color: h.color, end };
  }
  return null;
}

function activeSlotEnd(dias: Record<string, unknown>, weekday: number, nowMin: number): number | null {
  const today = slotOn(dias, weekday);
  if (today) {
    if (today.end > today.start) {
      if (today.start <= nowMin && nowMin < today.end) return today.end;
    } else if (today.end <= today.start && nowMin >= today.start) {
      return today.end + 1440;
    }
  }
  // Yesterday's overnight slot counts even when today has a slot of its own
  // that has not begun: at 03:00 a 22:00–06:00 slot begun last night runs.
  const yesterday = slotOn(dias, yesterdayOf(weekday));
  if (yesterday && yesterday.end <= yesterday.start && nowMin < yesterday.end) return yesterday.end;
  return null;
}

// Whether the schedule's slot has ended today. A normal slot today decides
// alone; otherwise yesterday's overnight slot decides once it ended this morning.
export function slotEnded(horario: Horario, weekday: number, nowMin: number): boolean {
  const dias = parseDias(horario.dias);
  const today = slotOn(dias, weekday);
  if (today && today.end > today.start) return nowMin >= today.end;
  const yesterday = slotOn(dias, yesterdayOf(weekday));
  return !!yesterday && yesterday.end <= yesterday.start && nowMin >= yesterday.end;
}

export function foldAccents(text: string): string {
  return text.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

// The first schedule whose name occurs anywhere in the text, inside words too.
export function findAmbitoInText(text: string, horarios: readonly Horario[]): string | null {
  const folded = foldAccents(text);
  for (const h of horarios) {
    const name = foldAccents(h.nombre).trim();
    if (name !== '' && folded.includes(name)) return h.nombre;
  }
  return null;
}

// Edit distance over UTF-16 code units, one row at a time.
export function levenshtein(a: string, b: string): number {
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    for (let j = 1; j <= b.length; j++) {
      const substitution = previous[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1);
      row.push(Math.min(previous[j] + 1, row[j - 1] + 1, substitution));
    }
    previous = row;
  }
  return previous[b.length];
}

// The schedule a typed scope word stands for: an exact folded match at once,
// else the nearest name within the typo allowance (1 for names of up to 4
// code units, 2 beyond) or that the word begins; ties keep list order.
export function matchAmbito(word: string, horarios: readonly Horario[]): string | null {
  const typed = foldAccents(word).trim();
  if (typed.length < 2) return null;
  let best: { nombre: string; distance: number } | null = null;
  for (const h of horarios) {
    const name = foldAccents(h.nombre).trim();
    if (name === '') continue;
    if (name === typed) return h.nombre;
    const distance = levenshtein(typed, name);
    const allowance = name.length <= 4 ? 1 : 2;
    if ((distance <= allowance || name.startsWith(typed)) && (!best || distance < best.distance)) {
      best = { nombre: h.nombre, distance };
    }
  }
  return best?.nombre ?? null;
}

// A trailing "@word" (1 to 30 code units, no white space, "@" or "."), then
// only white space. The "." rule keeps an e-mail address from being a tag.
const TRAILING_TAG = /@([^\s@.]{1,30})\s*$/;

export function splitAmbitoTag(text: string, horarios: readonly Horario[]): AmbitoTag {
  const found = TRAILING_TAG.exec(text);
  if (!found) return { clean: text, ambito: null };
  const ambito = matchAmbito(found[1], horarios);
  if (ambito === null) return { clean: text, ambito: null };
  return { clean: text.slice(0, found.index).trim(), ambito };
}
