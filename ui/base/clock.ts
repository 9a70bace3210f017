// Readings of the interface's clock: weekday, minute of the day and local date
// all come from one Date, so that a reading made a moment before midnight
// never mixes one day's weekday with the next day's minute.

export interface ClockReading {
  // Local hours × 60 + minutes.
  minuteOfDay: number;
  // The local date YYYY-MM-DD, and its weekday, 0 = Sunday.
  today: string;
  weekday: number;
}

const two = (n: number) => String(n).padStart(2, '0');

export function localDate(d: Date): string {
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

export function readClock(d: Date): ClockReading {
  return { minuteOfDay: d.getHours() * 60 + d.getMinutes(), today: localDate(d), weekday: d.getDay() };
}

// A reading with what the root element shows of it: the UTC date YYYY-MM-DD
// and the local time HH:MM, from the same Date.
export interface FrameClock extends ClockReading {
  utcDate: string;
  hora: string;
}

export function readFrameClock(d: Date): FrameClock {
  return {
    ...readClock(d),
    utcDate: d.toISOString().slice(0, 10),
    hora: `${two(d.getHours())}:${two(d.getMinutes())}`,
  };
}
