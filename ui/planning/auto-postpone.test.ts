import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$base/invoke', () => import('./testing'));

import { refreshTicks } from '$base/ui-state.svelte';
import { autoPostpone, postponeAfter, tasksToPostpone } from './auto-postpone';
import { readClock } from '$base/clock';
import { offerTask, resetEngine } from './engine.svelte';
import { horaToMinutes } from './horarios';
import { horariosState } from './horarios-state.svelte';
import type { Horario, Tarea } from './records';
import { answers, called, names, refuse, resetHost, tarea } from './testing';

const TUE = 2,
  WED = 3;
const oficina: Horario = { id: 1, nombre: 'Oficina', dias: '{"2":{"i":"09:00","f":"17:00"}}', color: '#3b82f6' };
const noche: Horario = { id: 2, nombre: 'Noche', dias: '{"1":{"i":"22:00","f":"06:00"}}', color: '#000000' };
const turnos: Horario = {
  id: 3,
  nombre: 'Turnos',
  dias: '{"1":{"i":"22:00","f":"06:00"},"2":{"i":"09:00","f":"17:00"}}',
  color: '#000000',
};
const casa: Horario = { id: 4, nombre: 'Casa', dias: '{}', color: '#94a3b8' };
const horarios = [oficina, noche, turnos, casa];

let nextId = 1;
const scoped = (ambito: string | null, fields: Partial<Tarea> = {}) => tarea(nextId++, { ambito, ...fields });

const moment = (weekday: number, hhmm: string) => ({ weekday, minuteOfDay: horaToMinutes(hhmm), today: '2026-01-06' });
const scopes = (tasks: Tarea[]) => tasks.map((t) => t.ambito);

describe('postponeAfter', () => {
  it.each([
    ['off', null],
    [null, null],
    ['', null],
    ['abc', null],
    ['-5', null],
    ['0', 0],
    ['15', 15],
    ['30 min', 30],
  ])('%j → %j', (stored, minutes) => {
    expect(postponeAfter(stored)).toBe(minutes);
  });
});

describe('tasksToPostpone', () => {
  const all = [scoped('Oficina'), scoped('Noche'), scoped('Turnos'), scoped('Casa'), scoped(null), scoped('Otro')];

  it.each([
    [moment(TUE, '16:59'), 0, ['Noche']],
    [moment(TUE, '17:00'), 0, ['Oficina', 'Noche', 'Turnos']],
    [moment(TUE, '17:14'), 15, ['Noche']],
    [moment(TUE, '17:15'), 15, ['Oficina', 'Noche', 'Turnos']],
    // Last night's slot ended this morning; Turnos waits for its own day slot.
    [moment(TUE, '06:00'), 0, ['Noche']],
    [moment(TUE, '23:59'), 0, ['Oficina', 'Noche', 'Turnos']],
    [moment(WED, '08:00'), 0, []],
  ])('at %o after %d min', (at, after, expected) => {
    expect(scopes(tasksToPostpone(all, horarios, null, at, after))).toEqual(expected);
  });

  it('leaves the done, the put off, the mission and the engine’s task', () => {
    const kept = [
      scoped('Oficina', { done: true }),
      scoped('Oficina', { pospuesta: true }),
      scoped('Oficina', { es_vuro: true }),
    ];
    const held = scoped('Oficina');
    expect(tasksToPostpone([...kept, held], horarios, held.id, moment(TUE, '18:00'), 0)).toEqual([]);
  });

  it('follows the first schedule of a repeated name, by exact text', () => {
    const twice = [{ ...casa, id: 9, nombre: 'Oficina' }, oficina];
    expect(tasksToPostpone([scoped('Oficina'), scoped('oficina')], twice, null, moment(TUE, '18:00'), 0)).toEqual([]);
  });
});

describe('autoPostpone', () => {
  beforeEach(() => {
    resetHost();
    refreshTicks.tick = 0;
    horariosState.horarios = horarios;
    resetEngine();
  });

  const at = moment(TUE, '18:00');

  it('puts off every due task at once and refreshes when one of them succeeded', async () => {
    const a = scoped('Oficina'),
      b = scoped('Turnos');
    answers.set('get_setting', () => '0');
    answers.set('list_tasks', () => [a, b, scoped('Casa')]);
    answers.set('defer_task', (args) => {
      if (args.id === a.id) throw 'database is locked';
      return null;
    });
    await autoPostpone(at);
    expect(called('defer_task')).toEqual([{ id: a.id }, { id: b.id }]);
    expect(refreshTicks.tick).toBe(1);
  });

  it('leaves the engine’s task and refreshes nothing when every deferral fails', async () => {
    const held = scoped('Oficina');
    offerTask(held);
    answers.set('get_setting', () => '0');
    answers.set('list_tasks', () => [held, scoped('Oficina')]);
    answers.set('defer_task', refuse('x'));
    await autoPostpone(at);
    expect(called('defer_task')).toHaveLength(1);
    expect(refreshTicks.tick).toBe(0);
    resetEngine();
  });

  it.each([
    ['switched off', () => 'off'],
    ['never set', () => null],
    ['unreadable', refuse('x')],
  ])('stops when the setting is %s', async (_, answer) => {
    answers.set('get_setting', answer);
    await autoPostpone(at);
    expect(names()).toEqual(['get_setting']);
  });

  it('runs one at a time', async () => {
    let release: (v: string) => void = () => {};
    answers.set('get_setting', () => new Promise<string>((r) => (release = r)));
    answers.set('list_tasks', () => []);
    const first = autoPostpone(at);
    await autoPostpone(at);
    expect(names()).toEqual(['get_setting']);
    release('0');
    await first;
    answers.set('get_setting', () => '0');
    await autoPostpone(readClock(new Date()));
    expect(names()).toEqual(['get_setting', 'list_tasks', 'get_setting', 'list_tasks']);
  });
});
