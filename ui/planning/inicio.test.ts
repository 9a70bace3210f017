import { beforeEach, describe, expect, it } from 'vitest';
import { idiomaPref } from '$base/texts';
import { temaTextList } from '$story/texts';
import {
  headContext,
  JOURNEY_PLACE_DEFAULT_PX,
  journeyPlace,
  nextStarGlow,
  pickCandidates,
  pickClock,
  shownPickCount,
  starTiming,
  type PickContext,
} from './inicio';
import type { Horario, Rutina } from './records';
import { routinesClean } from './reminders/rules';
import { rutina as baseRutina, tarea } from './testing';

const horario = (id: number, nombre: string, dias: Record<string, { i: string; f: string }>): Horario => ({
  id,
  nombre,
  dias: JSON.stringify(dias),
  color: '#336699',
});

// Wednesday (3) at 10:00: Oficina runs now, Gym comes at 18:00, Mañana ended
// at 09:00, Finde has no slot today and Idea is a plain label.
const horarios = [
  horario(1, 'Oficina', { '3': { i: '09:30', f: '17:00' } }),
  horario(2, 'Gym', { '3': { i: '18:00', f: '19:00' } }),
  horario(3, 'Mañana', { '3': { i: '07:00', f: '09:00' } }),
  horario(4, 'Finde', { '6': { i: '10:00', f: '12:00' } }),
  horario(5, 'Idea', {}),
];
beforeEach(() => {
  idiomaPref.pref = 'en';
});

const ctx: PickContext = { horarios, actual: 'Oficina', nowMin: 600, weekday: 3 };

describe('pick list', () => {
  it('keeps open tasks for today and orders them by priority, scope, effort, then age', () => {
    const tasks = [
      tarea(1, { ambito: 'Mañana', esfuerzo: 'alta' }), // slot over: class 4
      tarea(2, { ambito: 'Finde' }), // no slot today, not priority: left out
      tarea(3, { ambito: 'Finde', prioridad: true }), // priority, class 3
      tarea(4, { ambito: 'Gym' }), // slot later today: class 2
      tarea(5, { ambito: null, esfuerzo: 'baja' }), // class 1
      tarea(6, { ambito: 'Desconocido', esfuerzo: 'alta' }), // names no schedule: class 1
      tarea(7, { ambito: 'Oficina', created: '2026-01-07 08:00:00' }), // active now: class 0
      tarea(8, { ambito: 'Oficina', created: '2026-01-05 08:00:00' }),
      tarea(9, { ambito: 'Idea', esfuerzo: 'rara' }), // a label: class 3, odd effort last
      tarea(10, { ambito: 'Idea', esfuerzo: 'media' }),
      tarea(11, { prioridad: true, ambito: 'Oficina' }),
      tarea(12, { done: true }),
      tarea(13, { es_vuro: true }),
      tarea(14, { pospuesta: true }),
    ];
    expect(pickCandidates(tasks, ctx).map((t) => t.id)).toEqual([11, 3, 8, 7, 6, 5, 4, 10, 9, 1]);
  });

  it('reads a shared scope alike for every task, whatever the first one was', () => {
    const tasks = [
      tarea(1, { ambito: 'Finde', prioridad: true }),
      tarea(2, { ambito: 'Finde' }),
      tarea(3, { done: true, ambito: 'Gym' }),
      tarea(4, { ambito: 'Gym' }),
    ];
    expect(pickCandidates(tasks, ctx).map((t) => t.id)).toEqual([1, 4]);
  });

  it('orders by the slot active now, not by the first schedule', () => {
    const gymNow = { ...ctx, actual: 'Gym', nowMin: 18 * 60 + 10 };
    const ids = pickCandidates([tarea(1, { ambito: 'Oficina' }), tarea(2, { ambito: 'Gym' })], gymNow).map((t) => t.id);
    expect(ids).toEqual([2, 1]);
  });

  it.each([
    ['a minute later', 600, 601, true],
    ['the minute Oficina ends', 600, 17 * 60, false],
    ['the minute Gym begins, still a slot of today', 17 * 60, 18 * 60, true],
  ])('reads the clock alike at two minutes unless a slot ends between them: %s', (_, a, b, same) => {
    expect(pickClock(horarios, a, 3) === pickClock(horarios, b, 3)).toBe(same);
  });

  it('reads the clock anew on another weekday', () => {
    expect(pickClock(horarios, 600, 3)).not.toBe(pickClock(horarios, 600, 4));
  });

  it.each([
    [0, 0],
    [4, 4],
    [5, 3],
    [12, 3],
  ])('of %d candidates shows %d', (total, shown) => {
    expect(shownPickCount(total)).toBe(shown);
  });
});

describe("the stars' glow", () => {
  // Task 2: 1,466 ms into its 10,394 ms cycle when it shows, so it first
  // glows at 90 % of the cycle, 7,888.6 ms later, for a tenth of the cycle.
  const timing = starTiming(2);

  it.each([
    ['when the star shows', 0, 7888.6],
    ['a moment before the glow', 7888, 0.6],
    ['as the glow begins', 7888.6, 10_394],
    ['during the glow', 8000, 10_282.6],
    ['a cycle later', 7888.6 + 2 * 10_394 - 100, 100],
  ])('waits from %s until the next glow begins', (_, elapsed, wait) => {
    const next = nextStarGlow(timing, elapsed);
    expect(next.waitMs).toBeCloseTo(wait, 6);
    expect(next.glowMs).toBeCloseTo(1039.4, 6);
  });

  it('glows when the endless cycle would, for every star', () => {
    for (const id of [1, 7, 123, 9999]) {
      const t = starTiming(id);
      const at = nextStarGlow(t, 0).waitMs;
      // The CSS cycle's progress at that moment, counted with its negative delay.
      expect((((at - t.delayMs) % t.durationMs) / t.durationMs).toFixed(6)).toBe('0.900000');
    }
  });
});

describe('head context', () => {
  const wed = (hhmm: string) => {
    const [h, m] = hhmm.split(':').map(Number);
    return headContext(horarios, h * 60 + m, 3);
  };

  it.each([
    // In Oficina, Gym begins after it ends.
    ['10:00', 'Oficina', '~7 h left · then, free time'],
    ['16:58', 'Oficina', 'a few minutes left · then, free time'],
    // Between slots: free time until Gym.
    ['17:10', 'Open road', 'free time · ~50 min left · then Gym 18:00'],
    ['17:30', 'Open road', 'free time · ~30 min left · then Gym 18:00'],
    // Nothing more today.
    ['19:30', 'Open road', ''],
  ])('at %s: %s / %s', (at, title, line) => {
    const got = wed(at);
    // "Open road" is one of the day's varied wordings.
    if (title === 'Open road') expect(temaTextList('disponible')).toContain(got.title);
    else expect(got.title).toBe(title);
    expect(got.line).toBe(line);
  });

  it('names the next slot when it begins before the active one ends', () => {
    const overlap = [
      horario(1, 'Largo', { '3': { i: '08:00', f: '20:00' } }),
      horario(2, 'Corto', { '3': { i: '12:00', f: '13:00' } }),
    ];
    expect(headContext(overlap, 600, 3)).toEqual({ title: 'Largo', line: '~10 h left · then Corto 12:00' });
  });

  it('counts a slot begun last night until its end this morning', () => {
    const night = [horario(1, 'Guardia', { '2': { i: '22:00', f: '06:00' } })];
    expect(headContext(night, 3 * 60 + 20, 3)).toEqual({ title: 'Guardia', line: '~2.5 h left' });
  });
});

describe('what is left for today', () => {
  const rutina = (fields: Partial<Rutina>): Rutina => baseRutina({ hora: '12:00', ...fields });
  const day = { minuteOfDay: 600, today: '2026-01-07', weekday: 3 };

  it.each([
    [{}, false],
    [{ hora: '09:00' }, true], // its time has passed
    [{ hora: '10:00' }, false], // due this very minute: still to come, as Eventos shows it
    [{ last_done: '2026-01-07' }, true],
    [{ activa: false }, true],
    [{ dias: 'S-D' }, true],
    [{ fecha: '2026-01-08' }, true],
    [{ fecha: '2026-01-07' }, false],
  ] as const)('routine %j → clean %s', (fields, clean) => {
    expect(routinesClean([rutina(fields)], day)).toBe(clean);
  });
});

describe("the journey card's place", () => {
  it.each([
    ['107', 107],
    ['0', 0],
    [null, JOURNEY_PLACE_DEFAULT_PX],
    ['', JOURNEY_PLACE_DEFAULT_PX],
    ['-5', JOURNEY_PLACE_DEFAULT_PX],
    ['1e3', JOURNEY_PLACE_DEFAULT_PX],
    ['12.5', JOURNEY_PLACE_DEFAULT_PX],
    ['9999', JOURNEY_PLACE_DEFAULT_PX],
    ['calc(100vh)', JOURNEY_PLACE_DEFAULT_PX],
  ])('%j holds %i px', (stored, px) => expect(journeyPlace(stored)).toBe(px));
});
