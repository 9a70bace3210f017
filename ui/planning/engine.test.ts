import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$base/invoke', () => import('./testing'));

import {
  acceptTask,
  askForSession,
  deferSuggested,
  engineState,
  finishTask,
  offerTask,
  releaseTask,
  resetEngine,
  resumeTask,
  setEngineChangeHandler,
  startTaskNow,
  stretchMinutes,
  suggestAnother,
  suggestTask,
  takeSessionRequest,
  timeLeftPercent,
} from './engine.svelte';
import { loadDayEnergy, setDayEnergy } from './day-energy';
import { answers, called, calls, names, refuse, resetHost, tarea } from './testing';
import { horariosState } from './horarios-state.svelte';
import type { Tarea } from './records';
import { tickClock } from '$base/clock.svelte';
import { doneToday } from './reminders/state.svelte';
import { taskList } from './task-list.svelte';
import { setRewards } from '$story/rewards';

const awards: Array<[string, string | undefined]> = [];
const seconds = (s: number) => vi.advanceTimersByTimeAsync(s * 1000);

beforeEach(() => {
  vi.useFakeTimers();
  // Tuesday 6 January 2026, 10:30 local time.
  vi.setSystemTime(new Date(2026, 0, 6, 10, 30));
  resetEngine();
  engineState.energy = null;
  engineState.time = 20;
  engineState.requestSession = null;
  horariosState.actual = null;
  resetHost();
  awards.length = 0;
  setRewards({ award: async (kind, detail) => void awards.push([kind, detail]), unlock: async () => {} });
  setEngineChangeHandler(null);
});

afterEach(() => {
  setRewards(null);
  vi.useRealTimers();
});

describe('stretchMinutes', () => {
  it.each([
    [-5, 0],
    [0, 0],
    [1, 1],
    [29_000, 1],
    [89_999, 1],
    [90_000, 2],
    [150_000, 3],
  ])('%d ms → %d', (ms, minutes) => {
    expect(stretchMinutes(ms)).toBe(minutes);
  });
});

describe('timeLeftPercent', () => {
  it.each([
    [0, 20, 100],
    [5 * 60_000, 20, 75],
    [20 * 60_000, 20, 0],
    [30 * 60_000, 20, 0],
    [60_000, 0, 0],
  ])('%d ms into a %d min estimate leaves %d%%', (elapsed, estimate, percent) => {
    expect(timeLeftPercent(1_000_000 + elapsed, 1_000_000, estimate)).toBe(percent);
  });
});

describe('recommendation', () => {
  it('asks with the energy, the time, the active slot and one clock reading', async () => {
    engineState.energy = 'baja';
    horariosState.actual = 'Oficina';
    for (const [time, minutes] of [
      [5, 5],
      [20, 20],
      [60, 9999],
    ]) {
      engineState.time = time;
      await suggestTask([7]);
      expect(called('next_task').at(-1)).toEqual({
        exclude: [7],
        energy: 'baja',
        minutes,
        ambito: 'Oficina',
        today: 2,
        nowMin: 630,
      });
    }
  });

  it('offers the answer and withdraws it after 40 s, or the notice of nothing after 2.2 s', async () => {
    answers.set('next_task', () => tarea(1));
    await suggestTask();
    expect(engineState).toMatchObject({ phase: 'suggested', none: false, task: { id: 1 } });
    await seconds(39.9);
    expect(engineState.phase).toBe('suggested');
    await seconds(0.1);
    expect(engineState).toMatchObject({ phase: 'idle', task: null });

    answers.set('next_task', () => null);
    await suggestTask();
    expect(engineState).toMatchObject({ phase: 'suggested', none: true, task: null });
    await seconds(2.2);
    expect(engineState.phase).toBe('idle');
  });

  it('grows the passed-over list with "Another" and starts a fresh round without an argument', async () => {
    let next = 1;
    answers.set('next_task', () => tarea(next++));
    await suggestTask();
    await suggestAnother();
    await suggestAnother();
    expect(called('next_task').map((a) => a.exclude)).toEqual([[], [1], [1, 2]]);
    expect(engineState.task?.id).toBe(3);
    await suggestTask();
    expect(called('next_task').at(-1)?.exclude).toEqual([]);
  });

  it('keeps the offer on show, still lapsing, when asking for another fails', async () => {
    answers.set('next_task', () => tarea(1));
    await suggestTask();
    await seconds(30);
    answers.set('next_task', refuse('poisoned lock: another task failed inside'));
    await suggestAnother();
    expect(engineState).toMatchObject({ phase: 'suggested', task: { id: 1 } });
    await seconds(39);
    expect(engineState.phase).toBe('suggested');
    await seconds(1);
    expect(engineState.phase).toBe('idle');
  });

  it('leaves an idle engine idle when the recommendation fails', async () => {
    answers.set('next_task', refuse('x'));
    await suggestTask();
    expect(engineState.phase).toBe('idle');
  });

  it('does not let a late answer replace a task started meanwhile', async () => {
    let answer: (t: Tarea) => void = () => {};
    answers.set('next_task', () => new Promise<Tarea>((r) => (answer = r)));
    const asking = suggestTask();
    startTaskNow(tarea(9));
    answer(tarea(1));
    await asking;
    expect(engineState).toMatchObject({ phase: 'active', task: { id: 9 } });
  });

  it('defers the offered task, tells the screen, and offers the next without it', async () => {
    const changed = vi.fn();
    setEngineChangeHandler(changed);
    let next = 1;
    answers.set('next_task', () => tarea(next++));
    await suggestTask([5]);
    answers.set('defer_task', refuse('x'));
    await deferSuggested();
    expect(called('defer_task')).toEqual([{ id: 1 }]);
    expect(changed).toHaveBeenCalledOnce();
    expect(called('next_task').at(-1)?.exclude).toEqual([5, 1]);
    expect(engineState.task?.id).toBe(2);
  });

  it('offers a given task without asking', async () => {
    offerTask(tarea(4));
    expect(engineState).toMatchObject({ phase: 'suggested', task: { id: 4 }, none: false });
    expect(names()).toEqual([]);
    await seconds(40);
    expect(engineState.phase).toBe('idle');
  });
});

describe('doing a task', () => {
  it('records two stretches of 40 s as a minute each and 80 s as one minute of actual time', async () => {
    offerTask(tarea(1, { esfuerzo: 'baja' }));
    acceptTask();
    await seconds(40);
    releaseTask();
    expect(engineState).toMatchObject({ phase: 'released', acceptedAt: 0, activeMs: 40_000 });
    resumeTask();
    await seconds(40);
    await finishTask();
    expect(calls).toEqual([
      ['record_tramo_trabajo', { taskId: 1, minutes: 1 }],
      ['set_done', { id: 1, done: true }],
      // Today's counts follow the finish at once.
      ['list_tasks', {}],
      ['record_tramo_trabajo', { taskId: 1, minutes: 1 }],
      ['record_actual_time', { id: 1, minutes: 1 }],
    ]);
    expect(awards).toEqual([['task', 'baja']]);
    expect(engineState).toMatchObject({ phase: 'idle', task: null, activeMs: 0, acceptedAt: 0 });
  });

  it.each([
    [29, 1, 1],
    [90, 2, 2],
  ])('finishing %d s after accepting records %d and %d minutes', async (s, stretch, total) => {
    offerTask(tarea(1));
    acceptTask();
    await seconds(s);
    await finishTask();
    expect(called('record_tramo_trabajo')).toEqual([{ taskId: 1, minutes: stretch }]);
    expect(called('record_actual_time')).toEqual([{ id: 1, minutes: total }]);
  });

  it('refreshes now every second while a stretch runs, and not while released', async () => {
    startTaskNow(tarea(1));
    const started = engineState.now;
    await seconds(3);
    expect(engineState.now - started).toBe(3000);
    releaseTask();
    const released = engineState.now;
    await seconds(5);
    expect(engineState.now).toBe(released);
  });

  it('lets a released task go after 60 s: the stretch stays recorded, no actual time, the task stays open', async () => {
    startTaskNow(tarea(1));
    await seconds(120);
    releaseTask();
    await seconds(59);
    expect(engineState.phase).toBe('released');
    await seconds(1);
    expect(engineState).toMatchObject({ phase: 'idle', task: null });
    expect(names()).toEqual(['record_tramo_trabajo']);
  });

  it('records a running stretch before starting another task', async () => {
    startTaskNow(tarea(1));
    await seconds(150);
    startTaskNow(tarea(2));
    expect(called('record_tramo_trabajo')).toEqual([{ taskId: 1, minutes: 3 }]);
    expect(engineState).toMatchObject({ phase: 'active', task: { id: 2 }, activeMs: 0 });
    await seconds(60);
    offerTask(tarea(3));
    expect(called('record_tramo_trabajo').at(-1)).toEqual({ taskId: 2, minutes: 1 });
  });

  it('records nothing for a release that follows no stretch, and resets when there is no task', async () => {
    offerTask(tarea(1));
    releaseTask();
    expect(engineState.phase).toBe('released');
    resetEngine();
    releaseTask();
    expect(engineState.phase).toBe('idle');
    expect(names()).toEqual([]);
  });
});

describe('finishing', () => {
  it('stays active and rejects with the text when set_done fails', async () => {
    startTaskNow(tarea(1));
    await seconds(60);
    answers.set('set_done', refuse('database is locked'));
    await expect(finishTask()).rejects.toBe('database is locked');
    expect(engineState).toMatchObject({ phase: 'active', task: { id: 1 } });
    expect(names()).toEqual(['set_done']);
    expect(awards).toEqual([]);
    answers.delete('set_done');
    await seconds(30);
    await finishTask();
    expect(called('record_actual_time')).toEqual([{ id: 1, minutes: 2 }]);
  });

  it('still records the actual time and awards when the stretch fails, then tells the screen', async () => {
    const changed = vi.fn();
    setEngineChangeHandler(changed);
    answers.set('record_tramo_trabajo', refuse('x'));
    startTaskNow(tarea(1, { esfuerzo: 'alta' }));
    await seconds(60);
    await finishTask();
    expect(names()).toEqual(['set_done', 'list_tasks', 'record_tramo_trabajo', 'record_actual_time']);
    expect(awards).toEqual([['task', 'alta']]);
    expect(changed).toHaveBeenCalledOnce();
  });

  it("moves today's counts though the award never answers", async () => {
    let answer = () => {};
    setRewards({ award: () => new Promise<void>((r) => (answer = r)), unlock: async () => {} });
    tickClock();
    taskList.value = null;
    answers.set('list_tasks', () => [tarea(1, { done: true, done_at: '2026-01-06 10:31:00' })]);
    startTaskNow(tarea(1));
    const finishing = finishTask();
    await vi.waitFor(() => expect(doneToday.tareas).toBe(1));
    answer();
    await finishing;
  });

  it('awards once however often Done is pressed', async () => {
    startTaskNow(tarea(1));
    await seconds(60);
    await Promise.all([finishTask(), finishTask()]);
    expect(called('set_done')).toHaveLength(1);
    expect(awards).toHaveLength(1);
  });

  it('gives an offered task that was never started no work time', async () => {
    offerTask(tarea(1));
    await seconds(30);
    await finishTask();
    expect(names()).toEqual(['set_done', 'list_tasks']);
    expect(awards).toEqual([['task', 'media']]);
  });

  it('does nothing without a task', async () => {
    await finishTask();
    expect(names()).toEqual([]);
  });
});

describe('session requests', () => {
  it('answer the task of the last request, once', () => {
    expect(takeSessionRequest()).toBeNull();
    askForSession(3);
    askForSession(5);
    expect(takeSessionRequest()).toBe(5);
    expect(takeSessionRequest()).toBeNull();
  });

  it('outlive a reset, as the energy and time do', () => {
    engineState.energy = 'alta';
    engineState.time = 5;
    askForSession(3);
    resetEngine();
    expect(engineState).toMatchObject({ energy: 'alta', time: 5, requestSession: 3 });
  });
});

describe('day energy', () => {
  const stored = (values: Record<string, string | null>) =>
    answers.set('get_setting', (args) => values[args.key as string] ?? null);

  it.each([
    ['alta', 'alta'],
    ['rara', null],
    ['', null],
  ])('today, a stored %j reads as %j', async (value, energy) => {
    stored({ energia_dia_fecha: '2026-01-06', energia_dia: value });
    engineState.energy = 'media';
    await loadDayEnergy();
    expect(engineState.energy).toBe(energy);
    expect(called('set_setting')).toEqual([]);
  });

  it('lapses on a new day, and the recommendation then gets no energy', async () => {
    stored({ energia_dia_fecha: '2026-01-05', energia_dia: 'alta' });
    engineState.energy = 'alta';
    await loadDayEnergy();
    expect(engineState.energy).toBeNull();
    expect(called('set_setting')).toEqual([
      { key: 'energia_dia', value: '' },
      { key: 'energia_dia_fecha', value: '2026-01-06' },
    ]);
    await suggestTask();
    expect(called('next_task')[0].energy).toBeNull();
  });

  it('leaves the energy as it was when the read fails', async () => {
    answers.set('get_setting', refuse('x'));
    engineState.energy = 'baja';
    await loadDayEnergy();
    expect(engineState.energy).toBe('baja');
  });

  it('sets the energy at once and keeps it when storing fails', async () => {
    answers.set('set_setting', refuse('x'));
    const setting = setDayEnergy('baja');
    expect(engineState.energy).toBe('baja');
    await setting;
    expect(engineState.energy).toBe('baja');
    answers.delete('set_setting');
    await setDayEnergy('alta');
    expect(called('set_setting').slice(-2)).toEqual([
      { key: 'energia_dia', value: 'alta' },
      { key: 'energia_dia_fecha', value: '2026-01-06' },
    ]);
  });
});
