// Readings of the interface's clock.

export interface ClockReading {
  // Local hours × 60 + minutes.
  minuteOfDay: number;
  // The local date YYYY-MM-DD, and its weekday, 0 = Sunday.
  today: string;
  weekday: number;
  // The UTC date YYYY-MM-DD and the local time HH:MM, as the clock's style properties show them.
  utcDate: string;
  hora: string;
}

const two = (n: number) => String(n).padStart(2, '0');

export function localDate(d: Date): string {
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

export function readClock(d: Date): ClockReading {
  return {
    minuteOfDay: d.getHours() * 60 + d.getMinutes(),
    today: localDate(d),
    weekday: d.getDay(),
    utcDate: d.toISOString().slice(0, 10),
    hora: `${two(d.getHours())}:${two(d.getMinutes())}`
  };
}

// The clock's properties on the root element, each a CSS string.
export function clockProperties(c: ClockReading): Record<string, string> {
  return { '--fecha': `"${c.utcDate}"`, '--hora': `"${c.hora}"` };
}
