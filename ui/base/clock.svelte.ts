// The interface's one clock: the root layout re-reads it every 30 s, and a
// reading replaces the state only when the minute has moved, so rules that
// read it run at most once a minute.

import { readFrameClock, type FrameClock } from './clock';

export const CLOCK_PERIOD_MS = 30_000;

export const interfaceClock: FrameClock = $state(readFrameClock(new Date()));

export function tickClock(now: Date = new Date()): void {
  const next = readFrameClock(now);
  if (next.minuteOfDay === interfaceClock.minuteOfDay && next.today === interfaceClock.today) return;
  Object.assign(interfaceClock, next);
}
