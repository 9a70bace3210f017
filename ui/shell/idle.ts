// Return to Inicio after a stretch without input: any of these events restarts
// the countdown, and only the shown page keeps one.

export const IDLE_RETURN_MS = 120_000;
export const IDLE_EVENTS = ['mousemove', 'mousedown', 'keydown', 'touchstart', 'scroll', 'wheel'] as const;

export interface IdleTarget {
  addEventListener(type: string, listener: () => void, options: { passive: boolean }): void;
  removeEventListener(type: string, listener: () => void): void;
}

export interface IdleClock {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

// Starts the countdown at once; the answer stops it and removes every listener.
export function watchIdle(
  target: IdleTarget,
  onIdle: () => void,
  ms: number = IDLE_RETURN_MS,
  clock: IdleClock = globalThis as unknown as IdleClock
): () => void {
  let handle: unknown = null;
  const restart = () => {
    if (handle !== null) clock.clearTimeout(handle);
    handle = clock.setTimeout(() => {
      handle = null;
      onIdle();
    }, ms);
  };
  for (const type of IDLE_EVENTS) target.addEventListener(type, restart, { passive: true });
  restart();
  return () => {
    if (handle !== null) clock.clearTimeout(handle);
    handle = null;
    for (const type of IDLE_EVENTS) target.removeEventListener(type, restart);
  };
}
