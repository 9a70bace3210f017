// The local moment that day planning reads: weekday, minute of the day and
// calendar date, all taken from one Date, so that a reading made a moment
// before midnight never mixes one day's weekday with the next day's minute.

export interface ClockReading {
  // 0 = Sunday to 6 = Saturday, the numbering of every `dias` key.
  weekday: number;
  // Local hours × 60 + minutes.
  minuteOfDay: number;
  // Local calendar date, YYYY-MM-DD.
  localDate: string;
}

const two = (n: number) => String(n).padStart(2, '0');

export function readClock(at: Date = new Date()): ClockReading {
  return {
    weekday: at.getDay(),
    minuteOfDay: at.getHours() * 60 + at.getMinutes(),
    localDate: `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`
  };
}

// The weekday before, in the same numbering.
export function yesterdayOf(weekday: number): number {
  return (weekday + 6) % 7;
}
