import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$base/invoke', async (original) => {
  const host = await import('./testing');
  return {
    ...(await original<typeof import('$base/invoke')>()),
    ...host,
    requestUserAttention: () => host.invoke('plugin:window|request_user_attention'),
  };
});

import type { MisionDia } from './records';
import { setRewards } from '$story/rewards';
import { SESSION_MS, SESSION_SETTING } from './session';
import { askForSession, engineState } from './engine.svelte';
import { InicioState } from './mission-state.svelte';
import { createRoutineList } from './routines-state.svelte';
import {
  checkEnd,
  closeSession,
  endSessionEarly,
  leaveSession,
  restoreSession,
  sessionState,
  setSessionHost,
  startSession,
  STORY_WAIT_MS,
  togglePause,
} from './session.svelte';
import { createTaskList } from './task-list.svelte';
import { answers, called, refuse, resetHost } from './testing';

const NOW = new Date(2026, 0, 6, 10, 30).getTime();
const mission = (id: number): MisionDia => ({
  id,
  text: `tarea ${id}`,
  sessions: 0,
  primer_paso: null,
  intencion: null,
});

let stored: string | null;
let current: MisionDia | null;
const awards: Array<[string, string | undefined]> = [];
const checks: Array<[string, number | undefined]> = [];
const notes: string[] = [];
const errors: string[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  resetHost();
  stored = null;
  current = mission(4);
  for (const list of [awards, checks, notes, errors]) list.length = 0;
  answers.set('get_setting', ({ key }) => (key === SESSION_SETTING ? stored : null));
  answers.set('set_setting', ({ key, value }) => void (key === SESSION_SETTING && (stored = String(value))));
  setRewards({
    award: async (kind, detail) => void awards.push([kind, detail]),
    unlock: async () => {},
    check: async (kind, detail) => void checks.push([kind, detail?.minutes]),
  });
  (globalThis as { Notification?: unknown }).Notification = class {
    constructor(title: string) {
      notes.push(title);
    }
  };
  setSessionHost({ mission: () => current, loadMission: async () => {}, showError: (text) => void errors.push(text) });
});

afterEach(() => {
  closeSession();
  setSessionHost(null);
  setRewards(null);
  delete (globalThis as { Notification?: unknown }).Notification;
  vi.useRealTimers();
});

const storedRound = (fields: object) =>
  JSON.stringify({ taskId: 7, end: NOW - 1_000, paused: false, remainingMs: 0, rachaMin: 15, ...fields });

async function restore() {
  const done = restoreSession();
  await vi.advanceTimersByTimeAsync(STORY_WAIT_MS);
  await done;
}

describe('a round that ran out while Inicio was closed', () => {
  it('is recorded once on its own task when Inicio comes back, its run of rounds counted', async () => {
    stored = storedRound({});
    await restore();
    await restore();
    expect(called('record_session')).toEqual([{ taskId: 7, minutes: 15 }]);
    expect(stored).toBe('');
    expect(checks).toEqual([['session', 30]]);
    expect(awards).toEqual([['session', '15']]);
    expect(sessionState.running).toBe(false);
  });

  it('stays stored for the next opening when recording it is refused', async () => {
    stored = storedRound({});
    answers.set('record_session', refuse('database is locked'));
    await restore();
    expect(stored).toBe(storedRound({}));
    expect(awards).toEqual([]);
    answers.delete('record_session');
    await restore();
    expect(called('record_session')).toHaveLength(2);
    expect(stored).toBe('');
  });
});

describe('a round on show', () => {
  it('records once with one notification however many checks see its end, then another round ends early on the task it began on', async () => {
    startSession();
    expect(JSON.parse(String(stored)).taskId).toBe(4);
    await vi.advanceTimersByTimeAsync(SESSION_MS);
    checkEnd();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(sessionState.finished).toBe(true);
    expect(called('record_session')).toEqual([{ taskId: 4, minutes: 15 }]);
    expect(notes).toHaveLength(1);
    expect(called('plugin:window|request_user_attention')).toHaveLength(1);
    expect(stored).toBe('');

    startSession(true);
    current = mission(9);
    await vi.advanceTimersByTimeAsync(7 * 60_000 + 40_000);
    await endSessionEarly();
    expect(called('record_session')).toEqual([
      { taskId: 4, minutes: 15 },
      { taskId: 4, minutes: 8 },
    ]);
    expect(notes).toHaveLength(1);
    expect(checks).toEqual([
      ['session', 15],
      ['session', 23],
    ]);
    expect(awards).toEqual([
      ['session', '15'],
      ['session', '8'],
    ]);
    expect(errors).toEqual([]);
  });
});

describe('a round begun while the one before is still being recorded', () => {
  // The first round's record answers only once let go.
  let letGo: () => void;
  beforeEach(() => {
    const held = new Promise<void>((resolve) => (letGo = resolve));
    let records = 0;
    answers.set('record_session', () => (records++ === 0 ? held : null));
  });

  it('ends when asked, and both rounds are recorded and awarded', async () => {
    startSession();
    await vi.advanceTimersByTimeAsync(60_000);
    const first = endSessionEarly();
    startSession(true);
    await vi.advanceTimersByTimeAsync(60_000);
    const second = endSessionEarly();
    letGo();
    expect(sessionState.finished).toBe(true);
    await Promise.all([first, second]);
    expect(called('record_session')).toEqual([
      { taskId: 4, minutes: 1 },
      { taskId: 4, minutes: 1 },
    ]);
    expect(awards).toEqual([
      ['session', '1'],
      ['session', '1'],
    ]);
  });

  it('keeps its own stored copy and task once the one before is recorded', async () => {
    startSession();
    await vi.advanceTimersByTimeAsync(60_000);
    const first = endSessionEarly();
    startSession(true);
    current = mission(9);
    letGo();
    await first;
    await vi.advanceTimersByTimeAsync(0);
    expect(JSON.parse(String(stored))).toMatchObject({ taskId: 4, paused: false });
    togglePause();
    await vi.advanceTimersByTimeAsync(0);
    expect(JSON.parse(String(stored))).toMatchObject({ taskId: 4, paused: true });
  });
});

describe('a round whose record is still out when Inicio is opened again', () => {
  // The record answers only once let go; until then the round stays stored.
  let letGo: () => void;
  beforeEach(() => {
    const held = new Promise<void>((resolve) => (letGo = resolve));
    answers.set('record_session', () => held);
  });

  it.each([
    ['ended on show', () => void (startSession(), vi.advanceTimersByTimeAsync(SESSION_MS))],
    ['ran out while Inicio was closed', () => void ((stored = storedRound({})), restoreSession())],
    [
      'ran out while Inicio was closed and Inicio opens twice at once',
      () => void ((stored = storedRound({})), restoreSession(), restoreSession()),
    ],
  ])('is recorded once when it %s', async (_, end) => {
    end();
    await vi.advanceTimersByTimeAsync(SESSION_MS);
    expect(called('record_session')).toHaveLength(1);
    // Inicio left and opened again while that record is out.
    leaveSession();
    const again = restore();
    letGo();
    await again;
    await vi.advanceTimersByTimeAsync(STORY_WAIT_MS);
    expect(called('record_session')).toHaveLength(1);
    expect(stored).toBe('');
    expect(awards).toEqual([['session', '15']]);
  });
});

describe('a round asked for a task', () => {
  // Inicio with the mission before on show; the next load answers `loaded`.
  let loaded: MisionDia | null;
  let inicio: InicioState;
  beforeEach(async () => {
    loaded = mission(4);
    engineState.requestSession = null;
    answers.set('get_vuro', () => loaded);
    inicio = new InicioState(createTaskList(), createRoutineList());
    await inicio.loadMission();
    setSessionHost({
      mission: () => inicio.current,
      loadMission: () => inicio.loadMission(),
      showError: (text) => void errors.push(text),
    });
  });

  it('starts on that task once it is the mission, and is stored and recorded as that task', async () => {
    loaded = mission(9);
    askForSession(9);
    inicio.answerSessionRequest();
    expect(sessionState.running).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(sessionState.running).toBe(true);
    expect(JSON.parse(String(stored)).taskId).toBe(9);
    await vi.advanceTimersByTimeAsync(60_000);
    await endSessionEarly();
    expect(called('record_session')).toEqual([{ taskId: 9, minutes: 1 }]);
    expect(engineState.requestSession).toBeNull();
  });

  it('lapses when the mission loaded again is still another task', async () => {
    askForSession(9);
    inicio.answerSessionRequest();
    await vi.advanceTimersByTimeAsync(0);
    expect(sessionState.running).toBe(false);
    expect(engineState.requestSession).toBeNull();
  });

  it('keeps naming the task it began on when the mission changes during the round', () => {
    startSession();
    inicio.mission = mission(9);
    togglePause();
    expect(JSON.parse(String(stored))).toMatchObject({ taskId: 4, paused: true });
  });
});
