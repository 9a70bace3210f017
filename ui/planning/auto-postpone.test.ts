import { beforeEach, describe, expect, it, vi } from 'vitest';

const host = vi.hoisted(() => {
  const calls: Array<[string, Record<string, unknown>]> = [];
  const answers = new Map<string, (args: Record<string, unknown>) => unknown>();
  return {
    calls,
    answers,
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      calls.push([name, args]);
      const answer = answers.get(name);
      return answer ? answer(args) : null;
    }
  };
});
vi.mock('$shell/invoke', () => ({ invoke: host.invoke }));

import { refreshTicks } from '$shell/frame/ui-state.svelte';
import { autoPostpone, postponeAfter, tasksToPostpone } from './auto-postpone';
import { readClock } from './clock';
import { offerTask, resetEngine } from './engine.svelte';
import { horaToMinutes } from './horarios';
import { horariosState } from './horarios-state.svelte';
import type { Horario, Tarea } from './records';

const TUE = 2, WED = 3;
const oficina: Horario = { id: 1, nombre: 'Oficina', dias: '{"2":{"i":"09:00","f":"17:00"}}', color: '#3b82f6' };
const noche: Horario = { id: 2, nombre: 'Noche', dias: '{"1":{"i":"22:00","f":"06:00"}}', color: '#000000' };
const turnos: Horario = {
  id: 3,
  nombre: 'Turnos',
  dias: '{"1":{"i":"22:00","f":"06:00"},"2":{"i":"09:00","f":"17:00"}}',
  color: '#000000'
};
const casa: Horario = { id: 4, nombre: 'Casa', dias: '{}', color: '#94a3b8' };
const horarios = [oficina, noche, turnos, casa];

let nextId = 1;
function tarea(ambito: string | null, extra: Partial<Tarea> = {}): Tarea {
  return {
    id: nextId++,
    text: 't',
    done: false,
    es_vuro: false,
    pospuesta: false,
    prioridad: false,
    esfuerzo: 'media',
    duracion_est: 20,
    ambito,
    created: '2026-01-06 10:00:00',
    done_at: null
  };
}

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
    ['30 min', 30]
  ])('%j → %j', (stored, minutes) => {
    expect(postponeAfter(stored)).toBe(minutes);
  });
});

describe('tasksToPostpone', () => {
  const all = [tarea('Oficina'), tarea('Noche'), tarea('Turnos'), tarea('Casa'), tarea(null), tarea('Otro')];

  it.each([
    [moment(TUE, '16:59'), 0, ['Noche']],
    [moment(TUE, '17:00'), 0, ['Oficina', 'Noche', 'Turnos']],
    [moment(TUE, '17:14'), 15, ['Noche']],
    [moment(TUE, '17:15'), 15, ['Oficina', 'Noche', 'Turnos']],
    // Last night's slot ended this morning; Turnos waits for its own day slot.
    [moment(TUE, '06:00'), 0, ['Noche']],
    [moment(TUE, '23:59'), 0, ['Oficina', 'Noche', 'Turnos']],
    [moment(WED, '08:00'), 0, []]
  ])('at %o after %d min', (at, after, expected) => {
    expect(scopes(tasksToPostpone(all, horarios, null, at, after))).toEqual(expected);
  });

  it('leaves the done, the put off, the mission and the engine’s task', () => {
    const kept = [
      { ...tarea('Oficina'), done: true },
      { ...tarea('Oficina'), pospuesta: true },
      { ...tarea('Oficina'), es_vuro: true }
    ];
    const held = tarea('Oficina');
    expect(tasksToPostpone([...kept, held], horarios, held.id, moment(TUE, '18:00'), 0)).toEqual([]);
  });

  it('follows the first schedule of a repeated name, by exact text', () => {
    const twice = [{ ...casa, id: 9, nombre: 'Oficina' }, oficina];
    expect(tasksToPostpone([tarea('Oficina'), tarea('oficina')], twice, null, moment(TUE, '18:00'), 0)).toEqual([]);
  });
});

describe('autoPostpone', () => {
  beforeEach(() => {
    host.calls.length = 0;
    host.answers.clear();
    refreshTicks.tick = 0;
    horariosState.horarios = horarios;
    resetEngine();
  });

  const at = moment(TUE, '18:00');

  it('puts off every due task at once and refreshes when one of them succeeded', async () => {
    const a = tarea('Oficina'), b = tarea('Turnos');
    host.answers.set('get_setting', () => '0');
    host.answers.set('list_tasks', () => [a, b, tarea('Casa')]);
    host.answers.set('defer_task', (args) => {
      if (args.id === a.id) throw 'database is locked';
      return null;
    });
    await autoPostpone(at);
    expect(host.calls.filter(([n]) => n === 'defer_task').map(([, x]) => x)).toEqual([{ id: a.id }, { id: b.id }]);
    expect(refreshTicks.tick).toBe(1);
  });

  it('leaves the engine’s task and refreshes nothing when every deferral fails', async () => {
    const held = tarea('Oficina');
    offerTask(held);
    host.answers.set('get_setting', () => '0');
    host.answers.set('list_tasks', () => [held, tarea('Oficina')]);
    host.answers.set('defer_task', () => {
      throw 'x';
    });
    await autoPostpone(at);
    expect(host.calls.filter(([n]) => n === 'defer_task')).toHaveLength(1);
    expect(refreshTicks.tick).toBe(0);
    resetEngine();
  });

  it.each([
    ['switched off', () => 'off'],
    ['never set', () => null],
    ['unreadable', () => {
      throw 'x';
    }]
  ])('stops when the setting is %s', async (_, answer) => {
    host.answers.set('get_setting', answer);
    await autoPostpone(at);
    expect(host.calls.map(([n]) => n)).toEqual(['get_setting']);
  });

  it('runs one at a time', async () => {
    let release: (v: string) => void = () => {};
    host.answers.set('get_setting', () => new Promise<string>((r) => (release = r)));
    host.answers.set('list_tasks', () => []);
    const first = autoPostpone(at);
    await autoPostpone(at);
    expect(host.calls.map(([n]) => n)).toEqual(['get_setting']);
    release('0');
    await first;
    host.answers.set('get_setting', () => '0');
    await autoPostpone(readClock(new Date()));
    expect(host.calls.map(([n]) => n)).toEqual(['get_setting', 'list_tasks', 'get_setting', 'list_tasks']);
  });
});
