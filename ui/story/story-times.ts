// Times a story gives (waits, crossings, event and animation durations)
// before they reach a timer or an animation. A browser keeps a timer's delay
// in 32 bits of milliseconds and turns a longer one into next to nothing, so
// a story's "very long" would fire at once and, repeated, spin; every such
// time is brought within what a timer keeps first, and a wait longer than
// that means never.

// The longest delay a browser timer keeps, in milliseconds.
export const MAX_TIMER_MS = 2 ** 31 - 1;

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

// A wait of `seconds`, in milliseconds, or null for never: a wait that is not
// a number, or longer than a timer keeps, never ends. A negative one is none.
export function storyWaitMs(seconds: number): number | null {
  if (!finite(seconds)) return null;
  const ms = Math.max(0, seconds * 1000);
  return ms <= MAX_TIMER_MS ? ms : null;
}

// How long something lasts, in milliseconds, from a story value in the unit
// of `unitMs`: a positive number, kept between `minMs` and what a timer
// keeps; the fallback for anything else.
export function storyDurationMs(value: unknown, unitMs: number, fallbackMs: number, minMs = 0): number {
  const ms = finite(value) && value > 0 ? value * unitMs : fallbackMs;
  return Math.min(MAX_TIMER_MS, Math.max(minMs, ms));
}
