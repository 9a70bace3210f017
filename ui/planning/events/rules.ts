// The Eventos rules: which card a routine or dated event sits in, whether it
// is due, missed or overdue, its meta line, and the six frequencies of the
// two event forms. Everything is read against one clock reading.

import type { ClockReading } from '$base/clock';
import { countKey, type TextKey } from '$base/texts';
import { addDays, dayAndMonth, daysBetween, isRealDate, weekdayName } from '../dates';
import { findAmbitoInText, horaToMinutes } from '../horarios';
import type { Horario, Rutina } from '../records';
import type { TextLookup } from '../texts';
import { pendingLaterToday, routineAppliesToday, routinesClean } from '../reminders/rules';

export const ALL_DAYS = '1111111';
export const WORKDAYS = '0111110';
export const WEEKEND = '1000001';

// Position 0 is Sunday. Older rows hold words; anything unreadable counts as every day.
export function diasToMask(dias: string | null | undefined): string {
  if (dias === 'diario') return ALL_DAYS;
  if (dias === 'L-V') return WORKDAYS;
  if (dias === 'S-D') return WEEKEND;
  return typeof dias === 'string' && /^[01]{7}$/.test(dias) ? dias : ALL_DAYS;
}

const onDay = (mask: string, weekday: number) => mask[((weekday % 7) + 7) % 7] === '1';

// Eventos reads these with the rest of its rules; they are the reminders' own.
export { pendingLaterToday, routinesClean };

export function doneToday(r: Rutina, now: ClockReading): boolean {
  return r.activa && routineAppliesToday(r, now) && r.last_done === now.today;
}

// Missed from five minutes past its time; a time that does not read never is.
export function isMissed(r: Rutina, now: ClockReading): boolean {
  return (
    r.activa && routineAppliesToday(r, now) && r.last_done !== now.today && now.minuteOfDay > horaToMinutes(r.hora) + 5
  );
}

export function daysUntilFecha(r: Rutina, today: string): number {
  if (!r.fecha) return 0;
  const d = daysBetween(today, r.fecha);
  return Number.isNaN(d) ? 0 : d;
}

export type EventGroup = 'hoy' | 'semana' | 'otros';

export function eventGroup(r: Rutina, now: ClockReading): EventGroup {
  if (r.fecha) {
    const d = daysUntilFecha(r, now.today);
    return d === 0 ? 'hoy' : d >= 1 && d <= 6 ? 'semana' : 'otros';
  }
  const mask = diasToMask(r.dias);
  if (onDay(mask, now.weekday)) return 'hoy';
  for (let i = 1; i <= 6; i++) if (onDay(mask, now.weekday + i)) return 'semana';
  return 'otros';
}

export function isOverdue(r: Rutina, today: string): boolean {
  return !!r.fecha && daysUntilFecha(r, today) < 0 && !r.last_done;
}

export type EventCard = EventGroup | 'vencidos';

// The card a row is drawn in; null hides it (done today, or a past dated
// event that was attended).
export function eventCard(r: Rutina, now: ClockReading): EventCard | null {
  if (isOverdue(r, now.today)) return 'vencidos';
  const group = eventGroup(r, now);
  if (group === 'hoy') return doneToday(r, now) ? null : 'hoy';
  if (group === 'semana') return 'semana';
  return daysUntilFecha(r, now.today) >= 0 ? 'otros' : null;
}

// Monday first, as the forms and the meta line show the week.
export const WEEK_ORDER = [1, 2, 3, 4, 5, 6, 0] as const;
export const DAY_LABELS: Record<number, TextKey> = {
  1: 'dia_lun',
  2: 'dia_mar',
  3: 'dia_mie',
  4: 'dia_jue',
  5: 'dia_vie',
  6: 'dia_sab',
  0: 'dia_dom',
};

export type Frecuencia = 'una' | 'semana' | '1' | '12' | 'dias' | 'meses';

export const FRECUENCIAS: ReadonlyArray<[Frecuencia, TextKey]> = [
  ['una', 'frec_una'],
  ['semana', 'frec_semana'],
  ['1', 'frec_mes1'],
  ['12', 'frec_anio'],
  ['dias', 'frec_dias'],
  ['meses', 'frec_meses'],
];

export function takesCount(cada: Frecuencia): boolean {
  return cada === 'dias' || cada === 'meses';
}

// A count field left empty or below 1 counts 1.
function atLeastOne(n: number | null | undefined): number {
  return typeof n === 'number' && Number.isFinite(n) && n >= 1 ? Math.floor(n) : 1;
}

export interface Recurrence {
  fecha: string;
  cadaMeses: number;
  cadaDias: number;
  soloHabiles: boolean;
}

export function recurrenceFields(cada: Frecuencia, n: number | null, soloHabiles: boolean, fecha: string): Recurrence {
  switch (cada) {
    case 'semana':
      return { fecha: '', cadaMeses: 0, cadaDias: 0, soloHabiles: false };
    case '1':
    case '12':
      return { fecha, cadaMeses: Number(cada), cadaDias: 0, soloHabiles: false };
    case 'dias':
      return { fecha, cadaMeses: 0, cadaDias: atLeastOne(n), soloHabiles };
    case 'meses':
      return { fecha, cadaMeses: atLeastOne(n), cadaDias: 0, soloHabiles: false };
    default:
      return { fecha, cadaMeses: 0, cadaDias: 0, soloHabiles: false };
  }
}

// Every frequency but the weekly one needs a real date: saving without one
// would silently turn a dated event into a routine of every day. An edit may
// send back the date its row holds (`stored`), whatever it is: an event from
// another device or an older backup keeps it, as the native side does.
export function fechaRefused(cada: Frecuencia, fecha: string, stored: string | null = null): boolean {
  return cada !== 'semana' && !isRealDate(fecha) && fecha !== stored;
}

// The minutes before must be a whole number, none below 0: the native side
// would store a negative one as 0 without a word, and refuse an empty field
// or a fraction in its own terms. No upper bound: a row from another device
// may hold more than the field offers, and stays as it is.
export function avisoRefused(aviso: number | null | undefined): boolean {
  return !(Number.isInteger(aviso) && (aviso as number) >= 0);
}

// A repeat count ("every N days / months") must be a whole number, none
// below 1: saving would store 0, a negative count or a fraction as 1 or its
// whole part without a word. No upper bound, as with the minutes before.
// Only a frequency that takes a count reads it.
export function cadaRefused(cada: Frecuencia, n: number | null | undefined): boolean {
  return takesCount(cada) && !(Number.isInteger(n) && (n as number) >= 1);
}

export interface EventFields {
  nombre: string;
  hora: string;
  mask: string;
  aviso: number;
  cada: Frecuencia;
  cadaN: number;
  soloHabiles: boolean;
  fecha: string;
}

// The edit form filled from a stored row.
export function fieldsFromRutina(r: Rutina, today: string): EventFields {
  let cada: Frecuencia;
  let cadaN = 2;
  if (r.cada_dias > 0) {
    cada = 'dias';
    cadaN = r.cada_dias;
  } else if (r.cada_meses === 1 || r.cada_meses === 12) {
    cada = r.cada_meses === 1 ? '1' : '12';
  } else if (r.cada_meses > 0) {
    cada = 'meses';
    cadaN = r.cada_meses;
  } else {
    cada = r.fecha ? 'una' : 'semana';
  }
  return {
    nombre: r.nombre,
    hora: r.hora,
    mask: diasToMask(r.dias),
    aviso: r.aviso_min_antes,
    cada,
    cadaN,
    soloHabiles: r.cada_dias > 0 && r.solo_habiles,
    fecha: r.fecha || today,
  };
}

// The arguments `add_routine` and `update_routine` share.
export function routineArgs(f: EventFields): Record<string, unknown> {
  return {
    nombre: f.nombre.trim(),
    hora: f.hora,
    dias: f.mask,
    avisoMinAntes: f.aviso,
    ...recurrenceFields(f.cada, f.cadaN, f.soloHabiles, f.fecha),
  };
}

export function flipDay(mask: string, weekday: number): string {
  return mask.slice(0, weekday) + (mask[weekday] === '1' ? '0' : '1') + mask.slice(weekday + 1);
}

function daysText(mask: string, t: TextLookup): string {
  if (mask === ALL_DAYS) return t('dias_todos');
  if (mask === WORKDAYS) return t('dias_lav');
  if (mask === WEEKEND) return t('dias_finde');
  const days = WEEK_ORDER.filter((d) => mask[d] === '1').map((d) => t(DAY_LABELS[d]));
  return days.length ? days.join(' ') : t('dias_ninguno');
}

function relativeDate(fecha: string, today: string, lang: string, t: TextLookup): string {
  const d = daysBetween(today, fecha);
  if (d === 0) return '';
  if (d === 1) return t('int_manana');
  if (d >= 2 && d <= 6) return weekdayName(fecha, lang);
  return dayAndMonth(fecha, lang);
}

// A repeat by months with words of its own: a month and a year.
const MONTHS_NAMED: ReadonlyMap<number, TextKey> = new Map([
  [1, 'frec_cada_mes'],
  [12, 'frec_cada_anio'],
]);

// The repeat as it stands inside the meta line: each table words it so (no
// case is changed here, since German keeps its nouns' capitals).
function repetitionText(r: Rutina, lang: string, t: TextLookup): string {
  const n = { n: r.cada_dias > 0 ? r.cada_dias : r.cada_meses };
  if (r.cada_dias > 0) {
    return t(countKey(r.solo_habiles ? 'frec_cada_n_dias_habiles' : 'frec_cada_n_dias', r.cada_dias, lang), n);
  }
  if (r.cada_meses > 0) return t(MONTHS_NAMED.get(r.cada_meses) ?? 'frec_cada_n_meses', n);
  return '';
}

export function eventMetaLine(r: Rutina, today: string, lang: string, t: TextLookup): string {
  if (!r.fecha) return `${r.hora} · ${daysText(diasToMask(r.dias), t)}`;
  const rel = relativeDate(r.fecha, today, lang, t);
  const parts = [rel === '' ? r.hora : `${rel} · ${r.hora}`];
  const rep = repetitionText(r, lang, t);
  if (rep) parts.push(rep);
  return parts.join(' · ');
}

// Defaults of the composer's event form: tomorrow at nine, every day of the week.
export function newEventFields(today: string): EventFields {
  return {
    nombre: '',
    hora: '09:00',
    mask: ALL_DAYS,
    aviso: 10,
    cada: 'una',
    cadaN: 2,
    soloHabiles: false,
    fecha: addDays(today, 1),
  };
}

// The scope of a new event: a converted task's own, else the slot active now,
// else a schedule named in the event's name.
export function newEventAmbito(
  nombre: string,
  converted: string | null,
  actual: string | null,
  horarios: readonly Horario[],
): string | null {
  return converted || actual || findAmbitoInText(nombre, horarios) || null;
}
