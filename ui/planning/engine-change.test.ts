import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$base/invoke', () => import('./testing'));

import { changeEngineTask, engineState, releaseTask, resetEngine, startTaskNow } from './engine.svelte';
import { called, invoke, names, resetHost, tarea } from './testing';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 0, 6, 10, 30));
  resetEngine();
  resetHost();
});
afterEach(() => vi.useRealTimers());

describe('another screen changing the engine task', () => {
  it('records the running stretch before the change and lets go of the task after it', async () => {
    startTaskNow(tarea(1));
    await vi.advanceTimersByTimeAsync(150_000);
    await changeEngineTask(() => invoke('delete_task', { id: 1 }));
    expect(names()).toEqual(['record_tramo_trabajo', 'delete_task']);
    expect(called('record_tramo_trabajo')).toEqual([{ taskId: 1, minutes: 3 }]);
    expect(engineState).toMatchObject({ phase: 'idle', task: null });
  });

  it('keeps the task and goes on timing when the change fails', async () => {
    startTaskNow(tarea(1));
    await vi.advanceTimersByTimeAsync(60_000);
    await expect(changeEngineTask(() => Promise.reject('sin base'))).rejects.toBe('sin base');
    expect(engineState).toMatchObject({ phase: 'active', task: { id: 1 }, activeMs: 60_000 });
    expect(engineState.acceptedAt).toBe(Date.now());
  });

  it('records nothing for a released task, whose stretch is already recorded', async () => {
    startTaskNow(tarea(1));
    await vi.advanceTimersByTimeAsync(60_000);
    releaseTask();
    resetHost();
    await changeEngineTask(() => invoke('defer_task', { id: 1 }));
    expect(names()).toEqual(['defer_task']);
    expect(engineState.phase).toBe('idle');
  });
});
