// The focus session on Inicio: the round on show, its ticker, and its stored
// copy. Inicio owns the mission and the error line and hands them in through
// `setSessionHost`; the stored copy is what carries a round across reloads.

import { bumpNotifTick, uiState } from '$base/ui-state.svelte';
import { errorText, invoke, isMobilePlatform } from '$base/invoke';
import { requestAttention, showNotification } from './reminders/notifications';
import { getSetting, setSetting } from '$base/settings';
import { refreshWidget } from '$base/widget';
import { temaText, temaTextFmt } from '$story/texts';
import { idiomaActual, wordInSentence } from '$base/texts';
import { temaState } from '$story';
import { engineState } from './engine.svelte';
import type { MisionDia } from './records';
import { awardAndCheckLogros, checkLogroReglas } from '$story/rewards';
import {
  earlyMinutes,
  recordedMinutes,
  restoreDecision,
  SESSION_MINUTES,
  SESSION_MS,
  SESSION_SETTING,
  type StoredSession,
} from './session';

export interface SessionHost {
  mission(): MisionDia | null;
  loadMission(): Promise<void>;
  showError(text: string): void;
}

export const sessionState = $state({
  running: false,
  finished: false,
  paused: false,
  end: 0,
  keptMs: SESSION_MS,
  chainMin: 0,
  clock: Date.now(),
});

export const TICK_MS = 1_000;
export const STORY_WAIT_MS = 3_000;

let host: SessionHost | null = null;
let ticker: ReturnType<typeof setInterval> | null = null;

export function setSessionHost(next: SessionHost | null): void {
  host = next;
}

function stopTicker() {
  if (ticker !== null) clearInterval(ticker);
  ticker = null;
}

// Runs from a start or restore until the round is finished or closed.
function startTicker() {
  stopTicker();
  ticker = setInterval(checkEnd, TICK_MS);
}

// Also run when the page becomes visible again.
export function checkEnd(): void {
  if (!sessionState.running || sessionState.finished || sessionState.paused) return;
  sessionState.clock = Date.now();
  if (sessionState.clock >= sessionState.end) void finishRound(SESSION_MINUTES, true);
}

function quietly(p: Promise<unknown>) {
  p.catch(() => {});
}

function writeStored(value: string) {
  quietly(setSetting(SESSION_SETTING, value).then(refreshWidget));
}

// The round being recorded belongs to the task it started on, even when the
// mission changed meanwhile; the stored round names that same task.
let roundTaskId: number | null = null;
// Counts the rounds put on show (started or restored): what is left of one
// round's recording (its award, the mission read again) may still run when
// the next has begun, and must neither swallow that round's end nor forget
// its task.
let round = 0;

export function storeSession(): void {
  if (roundTaskId === null) return;
  const stored: StoredSession = {
    taskId: roundTaskId,
    end: sessionState.end,
    paused: sessionState.paused,
    remainingMs: sessionState.keptMs,
    rachaMin: sessionState.chainMin,
  };
  writeStored(JSON.stringify(stored));
}

export function clearStoredSession(): void {
  writeStored('');
}

export function startSession(keepChain = false): void {
  const mission = host?.mission();
  if (!mission || engineState.phase === 'active') return;
  const now = Date.now();
  round++;
  roundTaskId = mission.id;
  Object.assign(sessionState, {
    running: true,
    finished: false,
    paused: false,
    end: now + SESSION_MS,
    keptMs: SESSION_MS,
    clock: now,
  });
  if (!keepChain) sessionState.chainMin = 0;
  uiState.sessionEnd = sessionState.end;
  bumpNotifTick();
  storeSession();
  startTicker();
}

export function togglePause(): void {
  if (!sessionState.running || sessionState.finished) return;
  const now = Date.now();
  if (!sessionState.paused) {
    sessionState.keptMs = Math.max(0, sessionState.end - now);
    sessionState.paused = true;
    uiState.sessionEnd = 0;
  } else {
    sessionState.end = now + sessionState.keptMs;
    sessionState.clock = now;
    sessionState.paused = false;
    uiState.sessionEnd = sessionState.end;
  }
  storeSession();
  bumpNotifTick();
}

export function leftMs(): number {
  return sessionState.paused ? sessionState.keptMs : sessionState.end - sessionState.clock;
}

export async function endSessionEarly(): Promise<void> {
  if (!sessionState.running || sessionState.finished) return;
  const left = sessionState.paused ? sessionState.keptMs : sessionState.end - Date.now();
  uiState.sessionEnd = 0;
  bumpNotifTick();
  await finishRound(earlyMinutes(left), false);
}

// The records still out. A round's stored copy is cleared only once its
// record is answered, so an Inicio opened again meanwhile waits for them
// rather than find that copy and record the round a second time.
let recordsOut: Promise<unknown> = Promise.resolve();

// Once a round is recorded its stored copy must not be recorded again; a
// round begun meanwhile has stored its own, which stays.
async function recordRound(taskId: number, minutes: number): Promise<void> {
  const own = round;
  const recorded = invoke('record_session', { taskId, minutes });
  recordsOut = Promise.all([recordsOut, recorded.catch(() => {})]);
  await recorded;
  if (round === own) clearStoredSession();
}

// The achievement rules see the whole run of rounds, the award this one.
async function awardRound(minutes: number, chainMin: number): Promise<void> {
  await checkLogroReglas('session', { minutes: chainMin });
  await awardAndCheckLogros('session', String(minutes));
}

let recording: { round: number; done: Promise<void> } | null = null;

// The ticker and the visibility check can both see the end: the round is
// finished once.
export function finishRound(minutes: number, natural: boolean): Promise<void> {
  if (recording?.round === round) return recording.done;
  const run: { round: number; done: Promise<void> } = {
    round,
    done: runFinishRound(minutes, natural).finally(() => {
      if (recording === run) recording = null;
    }),
  };
  recording = run;
  return run.done;
}

async function runFinishRound(minutes: number, natural: boolean): Promise<void> {
  const own = round;
  stopTicker();
  if (sessionState.finished) return;
  if (natural && !isMobilePlatform()) {
    const sesion = wordInSentence(temaText('sesion'), idiomaActual());
    try {
      showNotification(
        temaText('notif_tiempo_cumplido_titulo'),
        temaTextFmt('notif_tiempo_cumplido_cuerpo', { sesion }),
      );
      requestAttention();
    } catch {
      // A reminder that cannot show does not hold the round back.
    }
  }
  const taskId = roundTaskId ?? host?.mission()?.id ?? null;
  sessionState.finished = true;
  if (taskId === null) return;
  const p = recordedMinutes(minutes);
  try {
    await recordRound(taskId, p);
  } catch (e) {
    host?.showError(errorText(e));
    return;
  }
  if (round === own) roundTaskId = null;
  sessionState.chainMin += p;
  try {
    await host?.loadMission();
    await awardRound(p, sessionState.chainMin);
  } catch (e) {
    host?.showError(errorText(e));
  }
  bumpNotifTick();
}

export function closeSession(): void {
  stopTicker();
  sessionState.running = false;
  sessionState.finished = false;
  sessionState.chainMin = 0;
  if (uiState.sessionEnd !== 0) {
    uiState.sessionEnd = 0;
    bumpNotifTick();
  }
}

// Leaving Inicio drops the view; the stored copy stays.
export function leaveSession(): void {
  stopTicker();
  sessionState.running = false;
  sessionState.finished = false;
}

async function waitForStory(): Promise<void> {
  const until = Date.now() + STORY_WAIT_MS;
  while (temaState.actual === null && Date.now() < until) await new Promise((r) => setTimeout(r, 50));
}

// Inicio opened twice in quick succession restores once after the other, so
// the second finds what the first left.
let restoring: Promise<void> = Promise.resolve();

export function restoreSession(): Promise<void> {
  const next = restoring.then(restoreStored);
  restoring = next.catch(() => {});
  return next;
}

async function restoreStored(): Promise<void> {
  await recordsOut;
  let text: string | null;
  try {
    text = await getSetting(SESSION_SETTING);
  } catch {
    return;
  }
  const decision = restoreDecision(text, Date.now());
  if (decision.kind === 'nothing') return;
  const s = decision.session;
  if (decision.kind === 'record') {
    try {
      await recordRound(s.taskId, SESSION_MINUTES);
    } catch {
      // Kept for the next opening: a round is never lost.
      return;
    }
    try {
      await waitForStory();
      await awardRound(SESSION_MINUTES, s.rachaMin + SESSION_MINUTES);
    } catch {
      // The round stands.
    }
    return;
  }
  round++;
  roundTaskId = s.taskId;
  const now = Date.now();
  Object.assign(sessionState, {
    running: true,
    finished: false,
    paused: decision.kind === 'paused',
    chainMin: s.rachaMin,
    clock: now,
  });
  if (decision.kind === 'paused') {
    sessionState.keptMs = s.remainingMs;
    uiState.sessionEnd = 0;
  } else {
    sessionState.end = s.end;
    uiState.sessionEnd = s.end;
  }
  startTicker();
}
