// The interface clock's readings with what the root element shows of them.

import { readClock, type ClockReading } from '$planning/clock';

export interface FrameClock extends ClockReading {
  // The UTC date YYYY-MM-DD and the local time HH:MM, from the same reading.
  utcDate: string;
  hora: string;
}

const two = (n: number) => String(n).padStart(2, '0');

export function readFrameClock(d: Date): FrameClock {
  return { ...readClock(d), utcDate: d.toISOString().slice(0, 10), hora: `${two(d.getHours())}:${two(d.getMinutes())}` };
}

// The clock's properties on the root element, each a CSS string.
export function clockProperties(c: FrameClock): Record<string, string> {
  return { '--fecha': `"${c.utcDate}"`, '--hora': `"${c.hora}"` };
}
