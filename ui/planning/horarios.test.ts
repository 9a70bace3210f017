import { describe, expect, it } from 'vitest';
import {
  currentSlot,
  findAmbitoInText,
  horaToMinutes,
  levenshtein,
  matchAmbito,
  nextSlot,
  parseDias,
  slotEnded,
  splitAmbitoTag,
} from './horarios';
import type { Horario } from './records';

const SUN = 0,
  TUE = 2,
  WED = 3;
const at = (hhmm: string) => horaToMinutes(hhmm);

function horario(id: number, nombre: string, dias: Record<string, { i: string; f: string }> | string): Horario {
  return { id, nombre, dias: typeof dias === 'string' ? dias : JSON.stringify(dias), color: '#3b82f6' };
}

const weekdays = (i: string, f: string, days: number[]) => Object.fromEntries(days.map((d) => [String(d), { i, f }]));
const oficina = horario(1, 'Oficina', weekdays('09:00', '17:00', [1, 2, 3, 4, 5]));
const noche = horario(2, 'Noche', { '2': { i: '22:00', f: '06:00' } });
const nocheYDia = horario(3, 'Turnos', { '2': { i: '22:00', f: '06:00' }, '3': { i: '09:00', f: '17:00' } });
const redondo = horario(4, 'Redondo', { '2': { i: '09:00', f: '09:00' } });
const etiqueta = horario(5, 'Casa', '{}');
const roto = horario(6, 'Roto', 'no es json');

describe('reading dias and times', () => {
  it.each([
    ['{"1":{"i":"09:00","f":"17:00"}}', { '1': { i: '09:00', f: '17:00' } }],
    ['', {}],
    ['{}', {}],
    ['no es json', {}],
    ['[1,2]', {}],
    ['null', {}],
    ['"1"', {}],
  ])('parseDias(%j)', (text, object) => {
    expect(parseDias(text)).toEqual(object);
  });

  it.each([
    ['09:30', 570],
    ['9:5', 545],
    [' 9 : 05 ', 545],
    [':30', 30],
    ['24:00', 1440],
    ['10:30:59', 630],
  ])('horaToMinutes(%j) = %d', (text, minutes) => {
    expect(horaToMinutes(text)).toBe(minutes);
  });

  it.each(['9', '', 'ab:15', '09:xx'])('horaToMinutes(%j) is not a number', (text) => {
    expect(horaToMinutes(text)).toBeNaN();
  });
});

describe('currentSlot', () => {
  it.each([
    ['a day slot at its start', [oficina], TUE, '09:00', { nombre: 'Oficina', end: 1020 }],
    ['a day slot a minute before its end', [oficina], TUE, '16:59', { nombre: 'Oficina', end: 1020 }],
    ['a day slot at its end', [oficina], TUE, '17:00', null],
    ['a day slot on a day without one', [oficina], SUN, '10:00', null],
    ['an overnight slot on its own evening', [noche], TUE, '23:00', { nombre: 'Noche', end: 1800 }],
    ['an overnight slot the next morning', [noche], WED, '03:00', { nombre: 'Noche', end: 360 }],
    ['an overnight slot at its end', [noche], WED, '06:00', null],
    ['last night beside a day slot of its own', [nocheYDia], WED, '03:00', { nombre: 'Turnos', end: 360 }],
    ['the own day slot after last night', [nocheYDia], WED, '10:00', { nombre: 'Turnos', end: 1020 }],
    ['a 24-hour slot at its start', [redondo], TUE, '09:00', { nombre: 'Redondo', end: 1980 }],
    ['a 24-hour slot the next morning', [redondo], WED, '08:59', { nombre: 'Redondo', end: 540 }],
    ['a 24-hour slot once it ran round', [redondo], WED, '09:00', null],
    ['a label', [etiqueta], TUE, '10:00', null],
    ['an unreadable dias', [roto], TUE, '10:00', null],
  ])('%s', (_, horarios, weekday, hhmm, expected) => {
    const found = currentSlot(horarios, at(hhmm), weekday);
    expect(found && { nombre: found.nombre, end: found.end }).toEqual(expected);
  });

  it('answers the first listed of two overlapping slots, with its id and colour', () => {
    const tarde = horario(7, 'Tarde', weekdays('12:00', '20:00', [2]));
    expect(currentSlot([etiqueta, oficina, tarde], at('13:00'), TUE)).toEqual({
      id: 1,
      nombre: 'Oficina',
      color: '#3b82f6',
      end: 1020,
    });
    expect(currentSlot([tarde, oficina], at('13:00'), TUE)?.nombre).toBe('Tarde');
  });

  it('never activates a slot whose times cannot be read', () => {
    const malo = horario(8, 'Malo', { '2': { i: '9', f: '17:00' } });
    const sinFin = horario(9, 'SinFin', '{"2":{"i":"09:00"}}');
    expect(currentSlot([malo, sinFin], at('12:00'), TUE)).toBeNull();
    expect(currentSlot([malo, sinFin], at('01:00'), WED)).toBeNull();
  });
});

describe('nextSlot', () => {
  it('takes the earliest start after now, the earlier schedule on a tie, never an unreadable start', () => {
    const mon = (i: string, f: string) => ({ '1': { i, f } });
    const list = [
      horario(1, 'Ilegible', mon('xx:00', '12:00')),
      horario(2, 'Tarde', mon('14:00', '15:00')),
      horario(3, 'Primero', mon('11:00', '12:00')),
      horario(4, 'Empate', mon('11:00', '13:00')),
      horario(5, 'Sin inicio', '{"1":{"f":"12:00"}}'),
      roto,
    ];
    expect(nextSlot(list, at('10:00'), 1)).toEqual({ nombre: 'Primero', color: '#3b82f6', hora: '11:00', start: 660 });
    expect(nextSlot(list, at('11:00'), 1)?.nombre).toBe('Tarde');
    expect(nextSlot(list, at('14:00'), 1)).toBeNull();
    expect(nextSlot(list, at('10:00'), TUE)).toBeNull();
  });
});

describe('slotEnded', () => {
  it.each([
    ['oficina', oficina, TUE, '16:59', false],
    ['oficina', oficina, TUE, '17:00', true],
    ['oficina', oficina, SUN, '23:00', false],
    ['noche', noche, TUE, '23:30', false],
    ['noche', noche, WED, '05:59', false],
    ['noche', noche, WED, '06:00', true],
    // Today's own slot decides even though last night's slot ended this morning.
    ['nocheYDia', nocheYDia, WED, '07:00', false],
    ['nocheYDia', nocheYDia, WED, '17:00', true],
    ['redondo', redondo, WED, '09:00', true],
    ['etiqueta', etiqueta, TUE, '23:59', false],
    ['roto', roto, TUE, '23:59', false],
  ])('%s on day %d at %s: %s', (_, h, weekday, hhmm, ended) => {
    expect(slotEnded(h, at(hhmm), weekday)).toBe(ended);
  });
});

describe('scope words', () => {
  const trabajo = horario(1, 'Trabajo', '{}');
  const casa = horario(2, 'Casa', '{}');
  const musica = horario(3, 'Música', '{}');
  const list = [trabajo, casa, musica];

  it.each([
    ['trabjo', 'Trabajo'],
    ['TRABAJO', 'Trabajo'],
    ['  trabajo ', 'Trabajo'],
    ['cas', 'Casa'],
    ['ca', 'Casa'],
    ['caza', 'Casa'],
    ['musica', 'Música'],
    ['MÚSICA', 'Música'],
    ['c', null],
    ['coche', null],
    ['', null],
  ])('matchAmbito(%j) = %j', (word, expected) => {
    expect(matchAmbito(word, list)).toBe(expected);
  });

  it('prefers the nearer name, and the first listed among equals', () => {
    const casas = [horario(1, 'Casas', '{}'), horario(2, 'Casa', '{}'), horario(3, 'Cata', '{}')];
    expect(matchAmbito('casa', casas)).toBe('Casa');
    expect(matchAmbito('cara', [horario(1, 'Cata', '{}'), horario(2, 'Casa', '{}')])).toBe('Cata');
    expect(matchAmbito('casa', [horario(1, '  ', '{}'), ...casas])).toBe('Casa');
  });

  it.each([
    ['', '', 0],
    ['casa', 'caza', 1],
    ['kitten', 'sitting', 3],
    ['', 'abc', 3],
    ['😀', '😁', 1],
  ])('levenshtein(%j, %j) = %d', (a, b, d) => {
    expect(levenshtein(a, b)).toBe(d);
    expect(levenshtein(b, a)).toBe(d);
  });

  it.each([
    ['comprar pan @casa  ', 'comprar pan', 'Casa'],
    ['comprar pan@casa', 'comprar pan', 'Casa'],
    ['@casa', '', 'Casa'],
    ['llamar @trabjo', 'llamar', 'Trabajo'],
    ['escribir a ana@casa.com', 'escribir a ana@casa.com', null],
    ['algo @' + 'c'.repeat(31), 'algo @' + 'c'.repeat(31), null],
    ['algo @coche ', 'algo @coche ', null],
    ['algo @ casa', 'algo @ casa', null],
    ['@casa en medio', '@casa en medio', null],
    ['sin etiqueta', 'sin etiqueta', null],
  ])('splitAmbitoTag(%j)', (text, clean, ambito) => {
    expect(splitAmbitoTag(text, list)).toEqual({ clean, ambito });
  });

  it('findAmbitoInText matches folded names inside words, first listed first', () => {
    expect(findAmbitoInText('Preparar el CASAMIENTO', list)).toBe('Casa');
    expect(findAmbitoInText('clase de musica y trabajo', list)).toBe('Trabajo');
    expect(findAmbitoInText('nada que ver', list)).toBeNull();
    expect(findAmbitoInText('cualquier cosa', [horario(1, ' ', '{}')])).toBeNull();
  });
});
