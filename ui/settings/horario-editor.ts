// The schedule and tag editor's rules: the working copy, the palette, the
// stored day map and the one-line summary of a row.

import { isHexColor } from '$base/color';
import type { TextKey } from '$base/texts';
import { parseDias } from '$planning/horarios';
import type { Horario } from '$planning/records';
import type { PaletaEntry } from '$story';

export const DEFAULT_PALETTE = ['#3b82f6', '#16a34a', '#e0a800', '#dc2626', '#8b5cf6', '#ec4899', '#0d9488', '#94a3b8'];
const FALLBACK_COLOR = '#3b82f6';

// Monday first, with each day's text key.
export const WEEK: ReadonlyArray<{ weekday: number; key: TextKey }> = [
  { weekday: 1, key: 'dia_lun' },
  { weekday: 2, key: 'dia_mar' },
  { weekday: 3, key: 'dia_mie' },
  { weekday: 4, key: 'dia_jue' },
  { weekday: 5, key: 'dia_vie' },
  { weekday: 6, key: 'dia_sab' },
  { weekday: 0, key: 'dia_dom' },
];

export type EditorMode = 'horario' | 'etiqueta';

export interface DayRow {
  on: boolean;
  start: string;
  end: string;
}

export interface EditorDraft {
  id: number | null; // null for a new record
  mode: EditorMode;
  nombre: string;
  color: string;
  days: DayRow[]; // by weekday, 0 = Sunday
}

// The story's colours when it offers any, else the built-in eight. Each is
// one swatch, chosen by its colour: a colour given twice is offered once.
export function paletteColors(paleta: readonly PaletaEntry[] | null | undefined): string[] {
  if (!paleta || paleta.length === 0) return DEFAULT_PALETTE;
  const colors = paleta.map((e) => (typeof e === 'string' ? e : e?.color)).filter(isHexColor);
  return [...new Set(colors)];
}

export function defaultColor(palette: readonly string[]): string {
  return palette[0] || FALLBACK_COLOR;
}

const dayRow = (on: boolean, start = '09:00', end = '17:00'): DayRow => ({ on, start, end });

export function newDraft(color: string): EditorDraft {
  return {
    id: null,
    mode: 'horario',
    nombre: '',
    color,
    days: [0, 1, 2, 3, 4, 5, 6].map((w) => dayRow(w >= 1 && w <= 5)),
  };
}

export function draftFor(h: Horario, color: string): EditorDraft {
  const dias = parseDias(h.dias);
  return {
    id: h.id,
    mode: Object.keys(dias).length > 0 ? 'horario' : 'etiqueta',
    nombre: h.nombre,
    color: h.color || color,
    days: [0, 1, 2, 3, 4, 5, 6].map((w) => {
      const t = dias[String(w)];
      return t ? dayRow(true, t.i, t.f) : dayRow(false);
    }),
  };
}

// Every day that is on takes the hours of the first one on, Monday first.
export function matchHours(days: readonly DayRow[]): DayRow[] {
  const first = WEEK.map((d) => days[d.weekday]).find((d) => d.on);
  if (!first) return days.map((d) => ({ ...d }));
  return days.map((d) => (d.on ? { on: true, start: first.start, end: first.end } : { ...d }));
}

// The stored day map: weekdays in ascending order; "{}" for a tag or no day on.
export function buildDias(draft: EditorDraft): string {
  if (draft.mode === 'etiqueta') return '{}';
  const dias: Record<string, { i: string; f: string }> = {};
  draft.days.forEach((d, w) => {
    if (d.on) dias[String(w)] = { i: d.start, f: d.end };
  });
  return JSON.stringify(dias);
}

// The arguments of the add or update call; null while the name is blank.
export function confirmArgs(draft: EditorDraft): { nombre: string; dias: string; color: string } | null {
  const nombre = draft.nombre.trim();
  if (nombre === '') return null;
  return { nombre, dias: buildDias(draft), color: draft.color };
}

// "M T W T F · 09:00–17:00": the days present, Monday first, and the first one's hours.
export function horarioSummary(dias: string, dayLabel: (weekday: number) => string, sinDias: string): string {
  const map = parseDias(dias);
  const present = WEEK.filter((d) => map[String(d.weekday)] !== undefined);
  if (present.length === 0) return sinDias;
  const first = map[String(present[0].weekday)]!;
  return `${present.map((d) => dayLabel(d.weekday)).join(' ')} · ${first.i}–${first.f}`;
}
