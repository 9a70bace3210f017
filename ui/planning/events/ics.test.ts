import { describe, expect, it } from 'vitest';
import { localDate } from '$base/clock';
import { parseIcs, parseIcsDate } from './ics';

const two = (n: number) => String(n).padStart(2, '0');
// What a UTC moment reads as here, whatever zone the tests run in.
function local(utc: number) {
  const d = new Date(utc);
  return { fecha: localDate(d), hora: `${two(d.getHours())}:${two(d.getMinutes())}` };
}

describe('parseIcsDate', () => {
  it.each([
    ['20250314T160000', { fecha: '2025-03-14', hora: '16:00' }],
    ['20250314T160059', { fecha: '2025-03-14', hora: '16:00' }],
    ['20250314T233000Z', local(Date.UTC(2025, 2, 14, 23, 30))],
    ['20250314', { fecha: '2025-03-14', hora: null }],
    ['2025-03-14', null],
    ['20250314T1600', null],
    ['20250230', null],
    ['20251314T100000Z', null],
    ['20250314T250000', null],
    ['', null],
  ])('%j', (value, start) => expect(parseIcsDate(value)).toEqual(start));
});

// Shaped like the exports of common calendar programs.
const GOOGLE = [
  'BEGIN:VCALENDAR',
  'PRODID:-//Google Inc//Google Calendar 70.9054//EN',
  'BEGIN:VTIMEZONE',
  'TZID:Europe/Madrid',
  'BEGIN:STANDARD',
  'DTSTART:19701025T030000',
  'END:STANDARD',
  'END:VTIMEZONE',
  'BEGIN:VEVENT',
  'DTSTART;TZID=Europe/Madrid:20250314T160000',
  'DTEND;TZID=Europe/Madrid:20250314T170000',
  'RRULE:FREQ=WEEKLY;BYDAY=FR',
  'SUMMARY:Reunión de equipo\\, sala 2\\; planta 3',
  'DESCRIPTION:Traer\\nel informe',
  'END:VEVENT',
  'BEGIN:VEVENT',
  'DTSTART:20250320T083000Z',
  'SUMMARY:Llamada con un nombre muy largo que el programa dobló en',
  '  dos líneas',
  'END:VEVENT',
  'BEGIN:VEVENT',
  'DTSTART;VALUE=DATE:20250401',
  'SUMMARY:Cumpleaños',
  'END:VEVENT',
  'END:VCALENDAR',
].join('\r\n');

describe('parseIcs', () => {
  it('reads each event of a CRLF export: zones ignored, UTC read as local, folds joined, escapes undone', () => {
    expect(parseIcs(GOOGLE)).toEqual([
      { nombre: 'Reunión de equipo, sala 2; planta 3', fecha: '2025-03-14', hora: '16:00', allDay: false },
      {
        nombre: 'Llamada con un nombre muy largo que el programa dobló en dos líneas',
        ...local(Date.UTC(2025, 2, 20, 8, 30)),
        allDay: false,
      },
      { nombre: 'Cumpleaños', fecha: '2025-04-01', hora: null, allDay: true },
    ]);
  });

  it.each([
    ['LF lines, tab fold', 'BEGIN:VEVENT\nSUMMARY:Den\n\ttista\nDTSTART:20250501T090000\nEND:VEVENT', ['Dentista']],
    ['CR lines', 'BEGIN:VEVENT\rSUMMARY:Yoga\rDTSTART:20250501T090000\rEND:VEVENT', ['Yoga']],
    ['no summary', 'BEGIN:VEVENT\nDTSTART:20250501T090000\nEND:VEVENT', ['?']],
    ['blank summary', 'BEGIN:VEVENT\nSUMMARY:  \nDTSTART:20250501\nEND:VEVENT', ['?']],
    ['newline escapes', 'BEGIN:VEVENT\nSUMMARY:a\\nb\\Nc\nDTSTART:20250501\nEND:VEVENT', ['a b c']],
    ['an escaped backslash before n', 'BEGIN:VEVENT\nSUMMARY:C:\\\\new\nDTSTART:20250501\nEND:VEVENT', ['C:\\new']],
    ['no start', 'BEGIN:VEVENT\nSUMMARY:Sin hora\nEND:VEVENT', []],
    ['unreadable start', 'BEGIN:VEVENT\nSUMMARY:x\nDTSTART:mañana\nEND:VEVENT', []],
    [
      'start of an earlier block not carried over',
      'BEGIN:VEVENT\nDTSTART:20250501\nBEGIN:VEVENT\nSUMMARY:b\nEND:VEVENT',
      [],
    ],
    [
      'lines outside a block',
      'SUMMARY:fuera\nDTSTART:20250501\nBEGIN:VEVENT\nSUMMARY:dentro\nDTSTART:20250502\nEND:VEVENT',
      ['dentro'],
    ],
    ['lower-case markers', 'begin:vevent\nSUMMARY:x\nDTSTART:20250501\nend:vevent', []],
    ['a line without a colon', 'BEGIN:VEVENT\nbasura\nSUMMARY:ok\nDTSTART:20250501\nEND:VEVENT', ['ok']],
    ['a block never closed', 'BEGIN:VEVENT\nSUMMARY:x\nDTSTART:20250501', []],
  ])('%s', (_, text, names) => expect(parseIcs(text).map((e) => e.nombre)).toEqual(names));
});
