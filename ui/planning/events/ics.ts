// Reading calendar text (iCalendar) shared into the app: each event block
// with a readable start becomes one event to offer for import. Repetition
// rules, end times and every other property are left out.

import { localDate } from '$base/clock';
import { isRealDate } from '../dates';

export interface IcsEvent {
  nombre: string;
  fecha: string;
  // null for an all-day event.
  hora: string | null;
  allDay: boolean;
}

export interface IcsStart {
  fecha: string;
  hora: string | null;
}

const two = (n: number) => String(n).padStart(2, '0');

// "YYYYMMDDTHHMMSS" as written (floating or with a zone parameter, which is
// not applied), the same ending in "Z" as the local time of that UTC moment,
// or "YYYYMMDD" alone for an all-day event. Digits that name no real date or
// time are not readable either.
export function parseIcsDate(value: string): IcsStart | null {
  const m = /^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(\d{2})(Z?))?$/.exec(value);
  if (!m) return null;
  const [, y, mo, d, h, mi, s, z] = m;
  const fecha = `${y}-${mo}-${d}`;
  if (!isRealDate(fecha)) return null;
  if (h === undefined) return { fecha, hora: null };
  if (Number(h) > 23 || Number(mi) > 59 || Number(s) > 60) return null;
  if (!z) return { fecha, hora: `${h}:${mi}` };
  const at = new Date(Date.UTC(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s)));
  return { fecha: localDate(at), hora: `${two(at.getHours())}:${two(at.getMinutes())}` };
}

// One pass, so that an escaped backslash before "n" stays a backslash and an "n".
function unescapeText(value: string): string {
  return value.replace(/\\([nN,;\\])/g, (_, c: string) => (c === 'n' || c === 'N' ? ' ' : c));
}

function unfold(text: string): string[] {
  const lines: string[] = [];
  for (const line of text.split(/\r\n|\n|\r/)) {
    if ((line.startsWith(' ') || line.startsWith('\t')) && lines.length > 0) lines[lines.length - 1] += line.slice(1);
    else lines.push(line);
  }
  return lines;
}

export function parseIcs(text: string): IcsEvent[] {
  const events: IcsEvent[] = [];
  let inEvent = false;
  let nombre = '';
  let start = '';
  for (const line of unfold(text)) {
    if (line === 'BEGIN:VEVENT') {
      inEvent = true;
      nombre = '';
      start = '';
      continue;
    }
    if (!inEvent) continue;
    if (line === 'END:VEVENT') {
      inEvent = false;
      const read = parseIcsDate(start);
      if (read)
        events.push({ nombre: nombre.trim() || '?', fecha: read.fecha, hora: read.hora, allDay: read.hora === null });
      continue;
    }
    const colon = line.indexOf(':');
    if (colon < 0) continue;
    const name = line.slice(0, colon).split(';')[0];
    const value = line.slice(colon + 1);
    if (name === 'SUMMARY') nombre = unescapeText(value);
    else if (name === 'DTSTART') start = value.trim();
  }
  return events;
}
