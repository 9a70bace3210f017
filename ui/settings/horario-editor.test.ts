import { describe, expect, it } from 'vitest';
import type { Horario } from '$planning/records';
import {
  DEFAULT_PALETTE,
  buildDias,
  confirmArgs,
  defaultColor,
  draftFor,
  horarioSummary,
  matchHours,
  newDraft,
  paletteColors,
  type DayRow,
} from './horario-editor';

const label = (w: number) => ['D', 'L', 'M', 'X', 'J', 'V', 'S'][w];
const record = (dias: string, color = '#16a34a'): Horario => ({ id: 4, nombre: 'Trabajo', dias, color });
const week = (on: number[], start = '09:00', end = '17:00'): DayRow[] =>
  [0, 1, 2, 3, 4, 5, 6].map((w) => ({ on: on.includes(w), start, end }));

describe('summary', () => {
  it.each([
    [
      '{"1":{"i":"09:00","f":"17:00"},"2":{"i":"09:00","f":"17:00"},"5":{"i":"09:00","f":"17:00"}}',
      'L M V · 09:00–17:00',
    ],
    ['{"0":{"i":"10:00","f":"11:00"},"3":{"i":"08:00","f":"12:00"}}', 'X D · 08:00–12:00'],
    ['{}', 'etiqueta'],
    ['', 'etiqueta'],
  ])('%s reads %s', (dias, want) => {
    expect(horarioSummary(dias, label, 'etiqueta')).toBe(want);
  });
});

describe('working copy', () => {
  it('starts a new schedule on weekdays from 09:00 to 17:00 in the default colour', () => {
    const d = newDraft('#3b82f6');
    expect(d).toMatchObject({ id: null, mode: 'horario', nombre: '', color: '#3b82f6' });
    expect(d.days.map((r) => r.on)).toEqual([false, true, true, true, true, true, false]);
  });

  it('opens a record with its days, a tag as a tag, and a record without colour in the default', () => {
    const d = draftFor(record('{"2":{"i":"22:00","f":"06:00"}}', ''), '#3b82f6');
    expect(d).toMatchObject({ id: 4, mode: 'horario', color: '#3b82f6' });
    expect(d.days[2]).toEqual({ on: true, start: '22:00', end: '06:00' });
    expect(d.days[3]).toEqual({ on: false, start: '09:00', end: '17:00' });
    expect(draftFor(record('{}'), '#3b82f6').mode).toBe('etiqueta');
  });

  it('stores the days that are on, keyed in ascending order, and a tag or no day as {}', () => {
    const d = { ...newDraft('#3b82f6'), nombre: '  Casa  ', days: week([0, 6], '22:00', '06:00') };
    expect(confirmArgs(d)).toEqual({
      nombre: 'Casa',
      dias: '{"0":{"i":"22:00","f":"06:00"},"6":{"i":"22:00","f":"06:00"}}',
      color: '#3b82f6',
    });
    expect(buildDias({ ...d, days: week([]) })).toBe('{}');
    expect(buildDias({ ...d, mode: 'etiqueta' })).toBe('{}');
    expect(confirmArgs({ ...d, nombre: '   ' })).toBeNull();
  });

  it('matches the days that are on to the first one, Monday first', () => {
    const days = week([2, 0]);
    days[2] = { on: true, start: '07:00', end: '15:00' };
    days[0] = { on: true, start: '10:00', end: '12:00' };
    days[4] = { on: false, start: '01:00', end: '02:00' };
    const matched = matchHours(days);
    expect(matched[0]).toEqual({ on: true, start: '07:00', end: '15:00' });
    expect(matched[4]).toEqual(days[4]);
    const sundayOnly = week([0], '10:00', '12:00');
    expect(matchHours(sundayOnly)).toEqual(sundayOnly);
  });
});

describe('palette', () => {
  it("offers the story's colours, or the built-in eight", () => {
    expect(paletteColors(['#111111', { color: '#222222', css: {} }])).toEqual(['#111111', '#222222']);
    expect(paletteColors([])).toEqual(DEFAULT_PALETTE);
    expect(defaultColor(paletteColors(undefined))).toBe('#3b82f6');
    expect(defaultColor([])).toBe('#3b82f6');
  });

  it('offers each colour once, in its first place, and nothing that is no colour', () => {
    const paleta = ['#111111', { color: '#222222' }, '#111111', { color: '#222222', css: {} }, 'url(x)', '#333333'];
    expect(paletteColors(paleta)).toEqual(['#111111', '#222222', '#333333']);
  });
});
