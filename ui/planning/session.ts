// The focus session's arithmetic and its stored form: one 15-minute round on
// the day's mission, kept in a setting so that it outlives the page.

export const SESSION_MINUTES = 15;
export const SESSION_MS = SESSION_MINUTES * 60_000;
export const SESSION_SETTING = 'sesion_vuro_activa';

export interface StoredSession {
  taskId: number;
  end: number;
  paused: boolean;
  remainingMs: number;
  rachaMin: number;
}

// Whole seconds left, rounded, never below 0: the clock and the early-end
// minutes use the same count, so what shows is what is recorded.
export function secondsLeft(ms: number): number {
  return Math.max(0, Math.round(ms / 1000));
}

// "15:00", "9:05".
export function clockText(ms: number): string {
  const s = secondsLeft(ms);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// Minutes worked when a round ends before its time (fractional).
export function earlyMinutes(leftMs: number): number {
  return SESSION_MINUTES - secondsLeft(leftMs) / 60;
}

// What a round records: at least a minute, rounded.
export function recordedMinutes(minutes: number): number {
  return Math.max(1, Math.round(minutes));
}

export function parseStoredSession(text: string | null): StoredSession | null {
  if (!text) return null;
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return null;
  }
  if (!v || typeof v !== 'object') return null;
  const o = v as Record<string, unknown>;
  if (typeof o.taskId !== 'number' || !Number.isSafeInteger(o.taskId)) return null;
  const num = (x: unknown) => (typeof x === 'number' && Number.isFinite(x) ? x : 0);
  return {
    taskId: o.taskId,
    end: num(o.end),
    paused: o.paused === true,
    remainingMs: num(o.remainingMs),
    rachaMin: num(o.rachaMin),
  };
}

export type RestoreDecision =
  | { kind: 'nothing' }
  | { kind: 'record'; session: StoredSession }
  | { kind: 'paused'; session: StoredSession }
  | { kind: 'running'; session: StoredSession };

// At Inicio's mount: a round that ran out while nobody watched is recorded;
// one still running or paused comes back as it was.
export function restoreDecision(text: string | null, now: number): RestoreDecision {
  const session = parseStoredSession(text);
  if (!session) return { kind: 'nothing' };
  if (session.paused) return { kind: 'paused', session };
  return session.end <= now ? { kind: 'record', session } : { kind: 'running', session };
}
