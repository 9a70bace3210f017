// Stretches without input. The return to Inicio: any of IDLE_EVENTS restarts
// the countdown, and only the shown page keeps one. The ambient pause: only a
// press, a key or a touch counts as someone being there.

export const IDLE_RETURN_MS = 120_000;
export const IDLE_EVENTS = ['mousemove', 'mousedown', 'keydown', 'touchstart', 'scroll', 'wheel'] as const;

export const AMBIENT_IDLE_MS = 60_000;
export const AMBIENT_EVENTS = ['pointerdown', 'keydown', 'touchstart'] as const;

export interface IdleTarget {
  addEventListener(type: string, listener: () => void, options: { passive: boolean }): void;
  removeEventListener(type: string, listener: () => void): void;
}

export interface IdleClock {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

// Starts the countdown at once; the answer stops it and removes every listener.
// `onActive` hears every event that restarts it.
export function watchIdle(
  target: IdleTarget,
  onIdle: () => void,
  ms: number = IDLE_RETURN_MS,
  clock: IdleClock = globalThis as unknown as IdleClock,
  events: readonly string[] = IDLE_EVENTS,
  onActive?: () => void,
): () => void {
  let handle: unknown = null;
  const countFromNow = () => {
    if (handle !== null) clock.clearTimeout(handle);
    handle = clock.setTimeout(() => {
      handle = null;
      onIdle();
    }, ms);
  };
  const restart = () => {
    onActive?.();
    countFromNow();
  };
  for (const type of events) target.addEventListener(type, restart, { passive: true });
  countFromNow();
  return () => {
    if (handle !== null) clock.clearTimeout(handle);
    handle = null;
    for (const type of events) target.removeEventListener(type, restart);
  };
}
