// The task engine: one small task at a time, offered by the native
// recommendation, then done in work stretches, released for a while, or
// finished. All of its state is this one record in memory; the native side
// only answers and stores, and after a restart the engine is idle.

import { invoke } from '$base/invoke';
import { readClock } from '$base/clock';
import { horariosState } from './horarios-state.svelte';
import { setTaskDone } from './task-list.svelte';
import type { Tarea } from './records';
import { awardAndCheckLogros } from '$story/rewards';

export type EnginePhase = 'idle' | 'suggested' | 'active' | 'released';

export interface EngineState {
  phase: EnginePhase;
  task: Tarea | null;
  // The last recommendation found nothing.
  none: boolean;
  // The day energy, null while not chosen today.
  energy: string | null;
  // Minutes the user has: 5, 20 or 60 (an hour or more).
  time: number;
  // Start of the running stretch; 0 while none runs.
  acceptedAt: number;
  // Active time of the task's earlier stretches.
  activeMs: number;
  // Refreshed every second while a stretch runs.
  now: number;
  // A one-shot request that Inicio start a focus session on this task, once
  // it is the mission on show; null when none is pending.
  requestSession: number | null;
}

export const OFFER_LAPSE_MS = 40_000;
export const NOTHING_FOUND_LAPSE_MS = 2_200;
export const RELEASE_LAPSE_MS = 60_000;
export const TICK_MS = 1_000;
export const TIME_CHOICES = [5, 20, 60] as const;
// What the open-ended choice of an hour or more asks the recommendation for.
export const OPEN_ENDED_MINUTES = 9_999;

export const engineState: EngineState = $state({
  phase: 'idle',
  task: null,
  none: false,
  energy: null,
  time: 20,
  acceptedAt: 0,
  activeMs: 0,
  now: Date.now(),
  requestSession: null,
});

// Whole minutes of a stretch, at least 1 for any time spent; halves round up.
export function stretchMinutes(ms: number): number {
  return ms <= 0 ? 0 : Math.max(1, Math.round(ms / 60_000));
}

type Timer = ReturnType<typeof setTimeout>;

// Task ids passed over in the current round of offers.
let excluded: number[] = [];
let suggestionTimer: Timer | null = null;
let releaseTimer: Timer | null = null;
let ticker: ReturnType<typeof setInterval> | null = null;
let changeHandler: (() => void) | null = null;
let finishing: Promise<void> | null = null;
// Counts the user's choices other than asking for a recommendation, so that a
// recommendation answered after a later choice does not undo it.
let choices = 0;

function stopSuggestionTimer() {
  if (suggestionTimer !== null) clearTimeout(suggestionTimer);
  suggestionTimer = null;
}

function stopReleaseTimer() {
  if (releaseTimer !== null) clearTimeout(releaseTimer);
  releaseTimer = null;
}

function stopTicker() {
  if (ticker !== null) clearInterval(ticker);
  ticker = null;
}

function startTicker() {
  if (ticker !== null) return;
  ticker = setInterval(() => (engineState.now = Date.now()), TICK_MS);
}

// A withdrawn offer must be the one the timer was started for: a timer fires
// only while the phase is still "suggested" with the same kind of answer.
function startSuggestionTimer() {
  stopSuggestionTimer();
  const nothing = engineState.none;
  suggestionTimer = setTimeout(
    () => {
      suggestionTimer = null;
      if (engineState.phase === 'suggested' && engineState.none === nothing) resetEngine();
    },
    nothing ? NOTHING_FOUND_LAPSE_MS : OFFER_LAPSE_MS,
  );
}

function recordStretch(taskId: number, ms: number) {
  const minutes = stretchMinutes(ms);
  if (minutes > 0) invoke('record_tramo_trabajo', { taskId, minutes }).catch(() => {});
}

// Ends the running stretch of the engine's task, recording it and adding it to
// the task's active time. Every way of leaving a stretch but a reset or a
// finish goes through here, so no work time is dropped.
function closeRunningStretch() {
  if (engineState.acceptedAt === 0 || !engineState.task) return;
  const length = Date.now() - engineState.acceptedAt;
  engineState.activeMs += length;
  engineState.acceptedAt = 0;
  recordStretch(engineState.task.id, length);
}

function beginStretch() {
  const now = Date.now();
  engineState.phase = 'active';
  engineState.acceptedAt = now;
  engineState.now = now;
  startTicker();
}

function offer(task: Tarea | null) {
  closeRunningStretch();
  engineState.task = task;
  engineState.none = task === null;
  engineState.phase = 'suggested';
  startSuggestionTimer();
}

export async function suggestTask(exclude: readonly number[] = []): Promise<void> {
  stopSuggestionTimer();
  excluded = [...exclude];
  const asked = choices;
  const clock = readClock(new Date());
  let answer: Tarea | null;
  try {
    answer = await invoke<Tarea | null>('next_task', {
      exclude: [...excluded],
      energy: engineState.energy,
      minutes: engineState.time === 60 ? OPEN_ENDED_MINUTES : engineState.time,
      ambito: horariosState.actual,
      today: clock.weekday,
      nowMin: clock.minuteOfDay,
    });
  } catch {
    // The offer on show stays, and still lapses.
    if (asked === choices && engineState.phase === 'suggested') startSuggestionTimer();
    return;
  }
  if (asked === choices) offer(answer);
}

export function suggestAnother(): Promise<void> {
  if (engineState.task) excluded.push(engineState.task.id);
  return suggestTask(excluded);
}

export async function deferSuggested(): Promise<void> {
  const task = engineState.task;
  if (!task) return;
  try {
    await invoke('defer_task', { id: task.id });
  } catch {
    // Offered again later all the same; the round goes on without it.
  }
  changeHandler?.();
  await suggestTask([...excluded, task.id]);
}

export function offerTask(task: Tarea): void {
  choices++;
  offer(task);
}

export function acceptTask(): void {
  if (!engineState.task) return;
  choices++;
  stopSuggestionTimer();
  closeRunningStretch();
  engineState.activeMs = 0;
  beginStretch();
}

export function releaseTask(): void {
  if (!engineState.task) {
    resetEngine();
    return;
  }
  choices++;
  stopTicker();
  closeRunningStretch();
  engineState.phase = 'released';
  stopReleaseTimer();
  releaseTimer = setTimeout(() => {
    releaseTimer = null;
    if (engineState.phase === 'released') resetEngine();
  }, RELEASE_LAPSE_MS);
}

export function resumeTask(): void {
  if (!engineState.task) return;
  choices++;
  stopReleaseTimer();
  closeRunningStretch();
  beginStretch();
}

export function startTaskNow(task: Tarea): void {
  choices++;
  stopSuggestionTimer();
  closeRunningStretch();
  engineState.task = task;
  engineState.none = false;
  engineState.activeMs = 0;
  beginStretch();
}

// Marks the engine's task done and records its work. When `set_done` fails
// the engine keeps the task as it was and the promise rejects with the error
// text for the screen to show; once it succeeded, the last stretch, the actual
// time and the award are each tried, one failing not withholding the others.
// A second call while one runs joins it, so a task is never finished twice.
export function finishTask(): Promise<void> {
  finishing ??= runFinish().finally(() => (finishing = null));
  return finishing;
}

async function runFinish(): Promise<void> {
  const task = engineState.task;
  if (!task) return;
  // An offered task was never started: it has no work time.
  const working = engineState.phase === 'active' || engineState.phase === 'released';
  const running = working && engineState.acceptedAt !== 0 ? Date.now() - engineState.acceptedAt : 0;
  const stretch = stretchMinutes(running);
  const total = working ? stretchMinutes(engineState.activeMs + running) : 0;
  await setTaskDone(task.id, true);
  if (engineState.task?.id === task.id) resetEngine();
  const attempt = (step: () => Promise<unknown>) => step().catch(() => {});
  if (stretch > 0) await attempt(() => invoke('record_tramo_trabajo', { taskId: task.id, minutes: stretch }));
  if (total > 0) await attempt(() => invoke('record_actual_time', { id: task.id, minutes: total }));
  await attempt(() => awardAndCheckLogros('task', task.esfuerzo));
  changeHandler?.();
}

export function resetEngine(): void {
  choices++;
  stopSuggestionTimer();
  stopReleaseTimer();
  stopTicker();
  engineState.phase = 'idle';
  engineState.task = null;
  engineState.none = false;
  engineState.acceptedAt = 0;
  engineState.activeMs = 0;
}

// The task is the one just made the mission: the mission Inicio shows may
// still be the one before.
export function askForSession(taskId: number): void {
  engineState.requestSession = taskId;
}

// The task of the pending request, now taken; null when none was pending.
export function takeSessionRequest(): number | null {
  const taskId = engineState.requestSession;
  engineState.requestSession = null;
  return taskId;
}

export function setEngineChangeHandler(handler: (() => void) | null): void {
  changeHandler = handler;
}

// Share of the estimate still left in the running stretch, as a width in per
// cent: full at the start, 0 once the estimate is used up or without one.
export function timeLeftPercent(now: number, acceptedAt: number, estimateMin: number): number {
  if (!(estimateMin > 0)) return 0;
  const elapsed = acceptedAt === 0 ? 0 : now - acceptedAt;
  return Math.max(0, 100 * (1 - elapsed / (estimateMin * 60_000)));
}

// Another screen postponing or deleting the engine's task: the running
// stretch is recorded first (a deleted task's stretches would go with it),
// then `change` runs, and once it succeeded the engine lets go of the task.
// When it fails the engine keeps the task and its stretch goes on from now.
export async function changeEngineTask(change: () => Promise<unknown>): Promise<void> {
  const task = engineState.task;
  if (!task) {
    await change();
    return;
  }
  const running = engineState.acceptedAt !== 0;
  if (running) {
    const length = Date.now() - engineState.acceptedAt;
    engineState.activeMs += length;
    engineState.acceptedAt = 0;
    const minutes = stretchMinutes(length);
    if (minutes > 0) await invoke('record_tramo_trabajo', { taskId: task.id, minutes }).catch(() => {});
  }
  try {
    await change();
  } catch (e) {
    if (running && engineState.task?.id === task.id && engineState.acceptedAt === 0)
      engineState.acceptedAt = Date.now();
    throw e;
  }
  if (engineState.task?.id === task.id) resetEngine();
}
