// Reading schedules (`horarios`) on the interface side: their day slots
// against the clock, and schedule names recognised in typed text. Every
// helper takes the schedules in the order `list_horarios` answers them (by id),
// and the minute of the day and weekday (0 = Sunday) of one clock reading.

import type { DiaTramo, Horario } from './records';

export type DiasMap = Partial<Record<string, DiaTramo>>;

export interface CurrentSlot {
  id: number;
  nombre: string;
  color: string;
  // Counted from today's midnight: past 1,440 for a slot that began today and
  // runs past midnight.
  end: number;
}

export interface AmbitoTag {
  clean: string;
  ambito: string | null;
}

// An empty text reads as "{}"; anything that is not a JSON object (no writer
// of the system makes one) as no slots at all.
export function parseDias(dias: string | null | undefined): DiasMap {
  try {
    const value: unknown = JSON.parse(dias ? dias : '{}');
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as DiasMap) : {};
  } catch {
    return {};
  }
}

// "HH:MM" as minutes; NaN when a part is not a number or there is no ":",
// so that every comparison with such a time is false. (The native reading
// counts such a part 0.)
export function horaToMinutes(hora: string | null | undefined): number {
  if (typeof hora !== 'string' || !hora.includes(':')) return NaN;
  const [h, m] = hora.split(':').map(Number);
  return h * 60 + m;
}

// A day's start and end in minutes; null when there is no slot or a time does
// not read, so that such a slot never matches.
export function readTramo(tramo: DiaTramo | undefined): [number, number] | null {
  if (!tramo || typeof tramo !== 'object') return null;
  const s = horaToMinutes(tramo.i);
  const e = horaToMinutes(tramo.f);
  return Number.isNaN(s) || Number.isNaN(e) ? null : [s, e];
}

// The weekday before, in the same numbering.
function yesterdayOf(weekday: number): string {
  return String((weekday + 6) % 7);
}

// The slot active at `nowMin` on `weekday`: the first schedule in list order
// whose slot today holds the minute, or whose slot of yesterday ran past
// midnight and has not ended yet. Yesterday's slot counts even when today has
// a slot of its own that has not begun: at 03:00 a 22:00–06:00 slot begun last
// night still runs.
export function currentSlot(horarios: readonly Horario[], nowMin: number, weekday: number): CurrentSlot | null {
  for (const h of horarios) {
    const dias = parseDias(h.dias);
    const slot = { id: h.id, nombre: h.nombre, color: h.color };
    const today = readTramo(dias[String(weekday)]);
    if (today) {
      const [s, e] = today;
      if (e > s) {
        if (s <= nowMin && nowMin < e) return { ...slot, end: e };
      } else if (nowMin >= s) {
        return { ...slot, end: e + 1440 };
      }
    }
    const before = readTramo(dias[yesterdayOf(weekday)]);
    if (before) {
      const [s, e] = before;
      if (e <= s && nowMin < e) return { ...slot, end: e };
    }
  }
  return null;
}

// The minute today at which the schedule's slot ended or ends: today's own
// slot when it ends after it starts, else yesterday's slot that ran past
// midnight and ends this morning; null when neither exists.
export function slotEndToday(horario: Horario, weekday: number): number | null {
  const dias = parseDias(horario.dias);
  const today = readTramo(dias[String(weekday)]);
  if (today && today[1] > today[0]) return today[1];
  const before = readTramo(dias[yesterdayOf(weekday)]);
  return before && before[1] <= before[0] ? before[1] : null;
}

export interface NextSlot {
  nombre: string;
  color: string;
  // The start as written ("HH:MM") and in minutes.
  hora: string;
  start: number;
}

// The slot beginning next today: the earliest start later than `nowMin`, the
// earlier schedule in list order on a tie; a start that does not read never
// comes next.
export function nextSlot(horarios: readonly Horario[], nowMin: number, weekday: number): NextSlot | null {
  let best: NextSlot | null = null;
  for (const h of horarios) {
    const tramo = parseDias(h.dias)[String(weekday)];
    if (!tramo || typeof tramo.i !== 'string') continue;
    const start = horaToMinutes(tramo.i);
    if (start > nowMin && (best === null || start < best.start)) {
      best = { nombre: h.nombre, color: h.color, hora: tramo.i, start };
    }
  }
  return best;
}

// Whether the schedule's slot has ended today. A normal slot today decides
// alone, even when last night's slot already ended this morning.
export function slotEnded(horario: Horario, nowMin: number, weekday: number): boolean {
  const end = slotEndToday(horario, weekday);
  return end !== null && nowMin >= end;
}

export function foldAccents(text: string): string {
  return text
    .toLowerCase()
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '');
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
