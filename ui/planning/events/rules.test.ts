import { describe, expect, it } from 'vitest';
import { readClock } from '$base/clock';
import { uiTexts } from '$base/texts/testing';
import { fillPlaceholders } from '$story/texts';
import type { Rutina } from '../records';
import { rutina as baseRutina } from '../testing';
import type { TextLookup } from '../texts';
import {
  diasToMask,
  eventCard,
  eventMetaLine,
  avisoRefused,
  cadaRefused,
  fechaRefused,
  fieldsFromRutina,
  isMissed,
  recurrenceFields,
  routineArgs,
  routinesClean,
} from './rules';

// Wednesday 2026-01-07.
const at = (hhmm: string) => readClock(new Date(2026, 0, 7, ...(hhmm.split(':').map(Number) as [number, number])));
const NOW = at('12:00');

const rutina = (fields: Partial<Rutina> = {}): Rutina => baseRutina({ nombre: 'Cita', dias: '1111111', ...fields });

// The English table's texts with their placeholders filled.
const en: TextLookup = (key, values) => fillPlaceholders(String(uiTexts.en[key]), values ?? {});

describe('days and cards', () => {
  it.each([
    ['diario', '1111111'],
    ['L-V', '0111110'],
    ['S-D', '1000001'],
    ['0010000', '0010000'],
    ['001000', '1111111'],
    ['lunes', '1111111'],
    ['', '1111111'],
  ])('diasToMask(%j) is %s', (dias, mask) => expect(diasToMask(dias)).toBe(mask));

  it.each([
    ['weekly today, pending', { dias: '0001000' }, 'hoy'],
    ['weekly today, attended today', { dias: '0001000', last_done: '2026-01-07' }, null],
    ['weekly today, switched off and attended', { dias: '0001000', activa: false, last_done: '2026-01-07' }, 'hoy'],
    ['weekly on Saturday', { dias: '0000001' }, 'semana'],
    ['weekly on no day', { dias: '0000000' }, 'otros'],
    ['dated today', { fecha: '2026-01-07' }, 'hoy'],
    ['dated tomorrow', { fecha: '2026-01-08' }, 'semana'],
    ['dated six days ahead', { fecha: '2026-01-13' }, 'semana'],
    ['dated eight days ahead', { fecha: '2026-01-15' }, 'otros'],
    ['dated yesterday, never attended', { fecha: '2026-01-06' }, 'vencidos'],
    ['dated yesterday, attended', { fecha: '2026-01-06', last_done: '2026-01-06' }, null],
  ])('%s', (_, fields, card) => expect(eventCard(rutina(fields as Partial<Rutina>), NOW)).toBe(card));

  it('marks a routine missed only after five minutes past its time', () => {
    expect(isMissed(rutina(), at('09:05'))).toBe(false);
    expect(isMissed(rutina(), at('09:06'))).toBe(true);
    expect(isMissed(rutina({ last_done: '2026-01-07' }), at('10:00'))).toBe(false);
    expect(isMissed(rutina({ hora: 'nueve' }), at('23:00'))).toBe(false);
  });

  it('shows Eventos cleared when today holds only done or past events', () => {
    const done = rutina({ id: 1, hora: '18:00', last_done: '2026-01-07' });
    const past = rutina({ id: 2, hora: '08:00' });
    const later = rutina({ id: 3, hora: '18:00' });
    expect(routinesClean([done, past], NOW)).toBe(true);
    expect(routinesClean([done, past, later], NOW)).toBe(false);
    expect(routinesClean([rutina({ hora: '18:00', activa: false })], NOW)).toBe(true);
  });
});

describe('meta line', () => {
  it.each([
    ['dated today', { fecha: '2026-01-07' }, '09:00'],
    ['dated tomorrow', { fecha: '2026-01-08' }, 'tomorrow · 09:00'],
    ['dated Friday', { fecha: '2026-01-09' }, 'Friday · 09:00'],
    ['dated eight days ahead', { fecha: '2026-01-15' }, 'Jan 15 · 09:00'],
    ['monthly', { fecha: '2026-01-08', cada_meses: 1 }, 'tomorrow · 09:00 · every month'],
    ['yearly', { fecha: '2026-01-08', cada_meses: 12 }, 'tomorrow · 09:00 · every year'],
    ['every 3 months', { fecha: '2026-01-08', cada_meses: 3 }, 'tomorrow · 09:00 · every 3 months'],
    [
      'every 3 business days',
      { fecha: '2026-01-08', cada_dias: 3, solo_habiles: true },
      'tomorrow · 09:00 · every 3 business days',
    ],
    ['every day, as one counts a single day', { fecha: '2026-01-08', cada_dias: 1 }, 'tomorrow · 09:00 · every day'],
    ['every day of the week', { dias: 'diario' }, '09:00 · every day'],
    ['Monday to Friday', { dias: '0111110' }, '09:00 · Mon to Fri'],
    ['weekends', { dias: '1000001' }, '09:00 · weekends'],
    ['Monday first, Sunday last', { dias: '1100010' }, '09:00 · M F S'],
    ['no days', { dias: '0000000' }, '09:00 · no days'],
  ])('%s', (_, fields, line) => expect(eventMetaLine(rutina(fields), NOW.today, 'en', en)).toBe(line));

  // The repeat as each language writes it inside the line: German keeps its
  // nouns' capitals, and a month or a year reads as the line goes on.
  const REPEATS = [
    { cada_dias: 2 },
    { cada_dias: 1 },
    { cada_dias: 3, solo_habiles: true },
    { cada_meses: 1 },
    { cada_meses: 12 },
    { cada_meses: 3 },
  ];
  it.each([
    ['en', ['every 2 days', 'every day', 'every 3 business days', 'every month', 'every year', 'every 3 months']],
    ['es', ['cada 2 días', 'cada día', 'cada 3 días hábiles', 'cada mes', 'cada año', 'cada 3 meses']],
    ['pt', ['a cada 2 dias', 'todo dia', 'a cada 3 dias úteis', 'todo mês', 'todo ano', 'a cada 3 meses']],
    [
      'fr',
      [
        'tous les 2 jours',
        'tous les jours',
        'tous les 3 jours ouvrés',
        'chaque mois',
        'chaque année',
        'tous les 3 mois',
      ],
    ],
    ['de', ['alle 2 Tage', 'jeden Tag', 'alle 3 Werktage', 'jeden Monat', 'jedes Jahr', 'alle 3 Monate']],
    ['ja', ['2日ごと', '1日ごと', '3営業日ごと', '毎月', '毎年', '3か月ごと']],
    ['ko', ['2일마다', '1일마다', '평일 3일마다', '매월', '매년', '3개월마다']],
  ] as const)('repeats in %s', (lang, phrases) => {
    const t: TextLookup = (key, values) => fillPlaceholders(String(uiTexts[lang][key]), values ?? {});
    const repeats = REPEATS.map((r) => eventMetaLine(rutina({ fecha: '2026-01-07', ...r }), NOW.today, lang, t));
    expect(repeats).toEqual(phrases.map((p) => '09:00 · ' + p));
  });
});

describe('the forms', () => {
  it.each([
    ['una', 5, true, { fecha: '2026-02-01', cadaMeses: 0, cadaDias: 0, soloHabiles: false }],
    ['semana', 5, true, { fecha: '', cadaMeses: 0, cadaDias: 0, soloHabiles: false }],
    ['1', 5, false, { fecha: '2026-02-01', cadaMeses: 1, cadaDias: 0, soloHabiles: false }],
    ['12', 5, false, { fecha: '2026-02-01', cadaMeses: 12, cadaDias: 0, soloHabiles: false }],
    ['dias', 3, true, { fecha: '2026-02-01', cadaMeses: 0, cadaDias: 3, soloHabiles: true }],
    ['dias', null, false, { fecha: '2026-02-01', cadaMeses: 0, cadaDias: 1, soloHabiles: false }],
    ['meses', 0, true, { fecha: '2026-02-01', cadaMeses: 1, cadaDias: 0, soloHabiles: false }],
  ] as const)('frequency %s with N %j', (cada, n, habiles, sent) =>
    expect(recurrenceFields(cada, n, habiles, '2026-02-01')).toEqual(sent),
  );

  it.each([
    ['una', '', true],
    ['una', '2026-02-30', true],
    ['dias', 'mañana', true],
    ['una', '2026-02-28', false],
    ['semana', '', false],
  ] as const)('frequency %s with date %j is refused: %s', (cada, fecha, refused) =>
    expect(fechaRefused(cada, fecha)).toBe(refused),
  );

  it.each([
    ['2026-02-30', '2026-02-30', false],
    ['30/03/2026', '30/03/2026', false],
    ['2026-02-31', '2026-02-30', true],
    ['', '2026-02-30', true],
  ])('an edit sending the date %j for a row holding %j is refused: %s', (fecha, stored, refused) =>
    expect(fechaRefused('una', fecha, stored)).toBe(refused),
  );

  it.each([
    [0, false],
    [10, false],
    [500, false],
    [-5, true],
    [-0.5, true],
    [2.5, true],
    [null, true],
    [undefined, true],
    [Number.NaN, true],
  ] as const)('minutes before %j are refused: %s', (aviso, refused) => expect(avisoRefused(aviso)).toBe(refused));

  it.each([
    ['dias', 1, false],
    ['meses', 3, false],
    ['dias', 500, false],
    ['dias', 0, true],
    ['meses', -3, true],
    ['dias', 2.5, true],
    ['meses', null, true],
    ['dias', undefined, true],
    ['dias', Number.NaN, true],
    // A count left in a field that its frequency does not show is not read.
    ['una', 0, false],
    ['semana', -3, false],
    ['12', 2.5, false],
  ] as const)('frequency %s with the count %j is refused: %s', (cada, n, refused) =>
    expect(cadaRefused(cada, n)).toBe(refused),
  );

  it.each([
    [
      { cada_dias: 3, solo_habiles: true, fecha: '2026-02-01' },
      { cada: 'dias', cadaN: 3, soloHabiles: true },
    ],
    [
      { cada_meses: 12, fecha: '2026-02-01' },
      { cada: '12', cadaN: 2, soloHabiles: false },
    ],
    [
      { cada_meses: 4, solo_habiles: true, fecha: '2026-02-01' },
      { cada: 'meses', cadaN: 4, soloHabiles: false },
    ],
    [{ fecha: '2026-02-01' }, { cada: 'una', fecha: '2026-02-01' }],
    [{ dias: 'L-V' }, { cada: 'semana', mask: '0111110', fecha: '2026-01-07' }],
  ])('the edit form read from %j', (fields, form) =>
    expect(fieldsFromRutina(rutina(fields), NOW.today)).toMatchObject(form),
  );

  it('saves a row read into the form back as it was', () => {
    const r = rutina({ nombre: ' Dentista ', fecha: '2026-02-01', cada_meses: 6, aviso_min_antes: 30 });
    expect(routineArgs(fieldsFromRutina(r, NOW.today))).toEqual({
      nombre: 'Dentista',
      hora: '09:00',
      dias: '1111111',
      avisoMinAntes: 30,
      fecha: '2026-02-01',
      cadaMeses: 6,
      cadaDias: 0,
      soloHabiles: false,
    });
  });
});
