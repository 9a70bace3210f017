import { describe, expect, it } from 'vitest';
import { uiTexts } from '$base/texts/testing';
import {
  canDeleteEntry,
  Chronicle,
  DiaryRows,
  diaryDayLabel,
  entryStars,
  filterEntries,
  hasEntryOptions,
  mergeSessionRuns,
  openableLink,
  parseNoteLink,
  rowStars,
  type DiarySearch,
} from './diary';
import type { Horario, ItemActividad } from './records';
import type { TextLookup } from './texts';

function item(kind: string, id: number, ts: string, fields: Partial<ItemActividad> = {}): ItemActividad {
  return { kind, id, text: `${kind} ${id}`, ts, es_vuro: false, esfuerzo: '', ambito: null, minutes: null, ...fields };
}

describe('link notes', () => {
  it.each([
    ['[Docs](https://example.com/a?b=1)', { titulo: 'Docs', url: 'https://example.com/a?b=1' }],
    ['[x](http://h)', { titulo: 'x', url: 'http://h' }],
    ['[](https://example.com)', null],
    ['[a]b](https://example.com)', null],
    ['[a](ftp://example.com)', null],
    ['[a](javascript:alert(1))', null],
    ['[a](https://exa mple.com)', null],
    ['[a](https://example.com) más', null],
    ['ver [a](https://example.com)', null],
  ])('parseNoteLink(%j)', (text, link) => expect(parseNoteLink(text)).toEqual(link));

  it.each([
    ['[a](https://example.com/x)', 'https://example.com/x'],
    ['[a](https://)', null],
    ['[a](http://[::1)', null],
  ])('opens %j only as a parsed http(s) address', (text, url) => expect(openableLink(text)).toBe(url));
});

describe('filter and days', () => {
  const horarios: Horario[] = [{ id: 1, nombre: 'Oficina', dias: '{}', color: '#f00' }];
  const entries = [
    item('note', 1, '2026-01-07 10:00:00', { text: '[Guía](https://docs.example.com/guia)', ambito: 'Oficina' }),
    item('task', 1, '2026-01-05 09:00:00', { text: 'Llamar a Ana', ambito: 'Borrado' }),
    item('animo', 2, '2025-12-01 09:00:00', { text: 'alta' }),
  ];
  const search = (s: Partial<DiarySearch>): DiarySearch => ({
    open: true,
    query: '',
    rangeDays: 0,
    from: '',
    to: '',
    scope: null,
    ...s,
  });
  const ids = (s: Partial<DiarySearch>) => filterEntries(entries, search(s), '2026-01-01', horarios).map((e) => e.kind);

  it.each([
    ['no filter', {}, ['note', 'task', 'animo']],
    ['a closed search filters nothing', { open: false, query: 'zzz' }, ['note', 'task', 'animo']],
    ['a word of a link address', { query: ' DOCS.example ' }, ['note']],
    ['a mood by its level word', { query: 'alta' }, ['animo']],
    ['a range of days', { rangeDays: 7 }, ['note', 'task']],
    ['from and to', { from: '2026-01-05', to: '2026-01-05' }, ['task']],
    ['a schedule', { scope: 'Oficina' }, ['note']],
    ['Others: no scope or one naming no schedule', { scope: '' }, ['task', 'animo']],
  ])('%s', (_, s, kinds) => expect(ids(s)).toEqual(kinds));

  it('merges a run of sessions into one row and leaves a lone session alone', () => {
    const day = [
      item('session', 3, '2026-01-07 11:00:00', { text: 'Informe', minutes: 25 }),
      item('session', 2, '2026-01-07 10:30:00', { text: 'Correo', minutes: null }),
      item('session', 1, '2026-01-07 10:00:00', { text: 'Informe', minutes: 15 }),
      item('task', 9, '2026-01-07 09:50:00'),
      item('session', 4, '2026-01-07 09:00:00', { text: 'Solo', minutes: 10 }),
    ];
    const rows = mergeSessionRuns(day);
    expect(rows.map((r) => [r.kind, r.text, r.minutes, r.ts, r.ids])).toEqual([
      ['session', 'Informe + Correo', 40, '2026-01-07 10:00:00', [3, 2, 1]],
      ['task', 'task 9', null, '2026-01-07 09:50:00', [9]],
      ['session', 'Solo', 10, '2026-01-07 09:00:00', [4]],
    ]);
    expect(rowStars(rows[0], entryStars(day))).toBe(5 + 0 + 3);
  });

  it('groups every entry under its own day, also out of order or with a short time', () => {
    const { days } = new Chronicle([
      item('note', 1, '2026-01-07 10:00:00'),
      item('note', 2, '2026-01-06 10:00:00'),
      item('note', 3, '2026-01-07 09:00:00'),
      item('note', 4, '2026-01'),
      item('note', 5, '2026-01-07'),
      item('note', 6, ''),
    ]);
    expect(days.map((d) => [d.day, d.rows.map((r) => r.id)])).toEqual([
      ['2026-01-07', [1, 3, 5]],
      ['2026-01-06', [2]],
      ['2026-01', [4]],
      ['', [6]],
    ]);
  });

  it('does not merge sessions across days', () => {
    const { days } = new Chronicle([
      item('session', 2, '2026-01-07 00:10:00'),
      item('session', 1, '2026-01-06 23:50:00'),
    ]);
    expect(days.map((d) => [d.day, d.rows.length])).toEqual([
      ['2026-01-07', 1],
      ['2026-01-06', 1],
    ]);
  });

  it('gives each entry its stars, the day firsts counted in time order', () => {
    const all = [
      item('note', 2, '2026-01-07 12:00:00'),
      item('task', 2, '2026-01-07 11:00:00', { es_vuro: true }),
      item('note', 1, '2026-01-07 10:00:00'),
      item('task', 1, '2026-01-07 09:00:00', { es_vuro: true }),
      item('task', 3, '2026-01-07 08:00:00', { esfuerzo: 'alta' }),
      item('task', 4, '2026-01-07 08:00:00', { esfuerzo: 'rara' }),
      item('animo', 1, '2026-01-06 08:00:00'),
      item('animo', 2, '2026-01-07 08:00:00'),
      item('trabajo', 1, '2026-01-07 08:00:00', { minutes: 50 }),
      item('event', 1, '2026-01-07 08:00:00'),
      item('session', 1, '2026-01-07 08:00:00', { minutes: 14 }),
    ];
    expect(Object.fromEntries(entryStars(all))).toEqual({
      'note-2': 0,
      'note-1': 1,
      'task-1': 5,
      'task-2': 3,
      'task-3': 3,
      'task-4': 1,
      'animo-1': 1,
      'animo-2': 1,
      'trabajo-1': 0,
      'event-1': 1,
      'session-1': 2,
    });
  });

  it("counts a row's stars from its whole day, also in a search that hides the day's first note", () => {
    const all = [
      item('note', 2, '2026-01-07 12:00:00', { text: 'segunda' }),
      item('session', 3, '2026-01-07 11:30:00', { minutes: 25 }),
      item('session', 2, '2026-01-07 11:00:00', { minutes: 15 }),
      item('note', 1, '2026-01-07 10:00:00', { text: 'primera' }),
      item('task', 1, '2026-01-06 09:00:00', { es_vuro: true }),
      item('task', 2, '2026-01-06 08:00:00', { es_vuro: true }),
    ];
    const chronicle = new Chronicle(all);
    const stars = entryStars(all);
    const rows = chronicle.days.flatMap((d) => d.rows);
    expect(rows.map((r) => chronicle.rowStars(r))).toEqual(rows.map((r) => rowStars(r, stars)));
    expect(rows.map((r) => chronicle.rowStars(r))).toEqual([0, 8, 1, 3, 5]);
    expect(chronicle.rowCount).toBe(5);
    const found = new Chronicle(filterEntries(all, search({ query: 'segunda' }), '', [])).days;
    expect(chronicle.rowStars(found[0].rows[0])).toBe(0);
  });

  describe('rows across reads', () => {
    const day = () => [
      item('note', 1, '2026-01-07 12:00:00'),
      item('session', 3, '2026-01-07 11:30:00', { minutes: 25 }),
      item('session', 2, '2026-01-07 11:00:00', { minutes: 15 }),
      item('task', 1, '2026-01-06 09:00:00'),
    ];

    it('gives back the rows and days built from the very same entries', () => {
      const rows = new DiaryRows();
      const entries = day();
      const first = new Chronicle(entries, rows).days;
      const second = new Chronicle([...entries], rows).days;
      expect(second).toEqual(first);
      expect(second[0]).toBe(first[0]);
      expect(second[1].rows[0]).toBe(first[1].rows[0]);
    });

    it('builds again a merged run one of whose sessions changed, and only the day holding it', () => {
      const rows = new DiaryRows();
      const entries = day();
      const first = new Chronicle(entries, rows).days;
      const changed = [entries[0], entries[1], { ...entries[2], minutes: 20 }, entries[3]];
      const second = new Chronicle(changed, rows).days;
      expect(second[0].rows.map((r) => [r.ids, r.minutes])).toEqual([
        [[1], null],
        [[3, 2], 45],
      ]);
      expect(second[0]).not.toBe(first[0]);
      expect(second[0].rows[0]).toBe(first[0].rows[0]);
      expect(second[0].rows[1]).not.toBe(first[0].rows[1]);
      expect(second[1]).toBe(first[1]);
    });

    it('builds a run anew when a search splits it, and the whole one again after', () => {
      const rows = new DiaryRows();
      const entries = day();
      const whole = new Chronicle(entries, rows).days[0].rows[1];
      expect(new Chronicle([entries[2]], rows).days[0].rows[0].ids).toEqual([2]);
      const again = new Chronicle(entries, rows).days[0].rows[1];
      expect(again.ids).toEqual([3, 2]);
      expect(again).toEqual(whole);
    });
  });

  const en: TextLookup = (key) => String(uiTexts.en[key]);
  it.each([
    ['2026-01-07', 'Today'],
    ['2026-01-06', 'Yesterday'],
    ['2026-01-02', 'Friday'],
    ['2025-12-31', 'Wed, Dec 31'],
    ['2026-01-08', 'Thu, Jan 8'],
  ])('the heading of %s is %j', (day, label) => expect(diaryDayLabel(day, '2026-01-07', 'en', en)).toBe(label));
});

describe('history protection', () => {
  const now = new Date(2026, 4, 31, 12, 0, 0);
  const old = '2026-01-01 10:00:00';
  const recent = '2026-05-30 10:00:00';
  it.each([
    ['note', recent, 'always', true],
    ['task', old, 'always', false],
    ['event', recent, 'off', true],
    ['event', '', '3', true],
    ['event', old, '3', true],
    ['event', recent, '3', false],
    // Noon of 31 May less three months is "31 February", rolled into noon of 3 March.
    ['event', '2026-03-03 11:59:59', '3', true],
    ['event', '2026-03-03 12:00:01', '3', false],
    ['event', recent, ' 0', true],
    ['event', old, '6x', false],
    ['event', old, 'seis', false],
    ['session', old, '', false],
  ])('%s at %j under %j may be deleted: %s', (kind, ts, protection, ok) =>
    expect(canDeleteEntry({ kind, ts }, protection, now)).toBe(ok),
  );

  it('offers only Reopen for a protected task finished today', () => {
    const task = { kind: 'task', ts: '2026-05-31 09:00:00' };
    expect(hasEntryOptions(task, '2026-05-31', 'always', now)).toBe(true);
    expect(canDeleteEntry(task, 'always', now)).toBe(false);
    expect(hasEntryOptions({ kind: 'task', ts: recent }, '2026-05-31', 'always', now)).toBe(false);
  });
});
