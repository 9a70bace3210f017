// The Crónica diary's rules: link notes, the search filter, days with their
// merged runs of focus sessions, the stars each entry earned, day headings,
// and which entries may be reopened or deleted under history protection.

import { daysBetween, weekdayDayAndMonth, weekdayName } from './dates';
import type { Horario, ItemActividad } from './records';
import type { TextLookup } from './texts';

export const entryKey = (e: Pick<ItemActividad, 'kind' | 'id'>): string => `${e.kind}-${e.id}`;
export const entryDay = (e: Pick<ItemActividad, 'ts'>): string => e.ts.slice(0, 10);

export interface NoteLink {
  titulo: string;
  url: string;
}

// A note that is exactly "[title](http…)": how a saved link is stored.
export function parseNoteLink(text: string): NoteLink | null {
  const m = /^\[([^\]]+)\]\((https?:\/\/[^\s)]+)\)$/.exec(text);
  return m ? { titulo: m[1], url: m[2] } : null;
}

// The address a link note may open: it must also read, as a URL parser reads
// it, as http or https.
export function openableLink(text: string): string | null {
  const link = parseNoteLink(text);
  if (!link) return null;
  try {
    const { protocol } = new URL(link.url);
    return protocol === 'http:' || protocol === 'https:' ? link.url : null;
  } catch {
    return null;
  }
}

export function sharedNoteText(titulo: string, url: string | null): string {
  return url ? `[${titulo}](${url})` : titulo;
}

// The scope an entry is filed under: "" (Others) when it names no schedule.
export function entryScope(e: Pick<ItemActividad, 'ambito'>, horarios: readonly Horario[]): string {
  return e.ambito && horarios.some((h) => h.nombre === e.ambito) ? e.ambito : '';
}

export interface DiarySearch {
  open: boolean;
  query: string;
  rangeDays: number;
  from: string;
  to: string;
  // null: every scope; "": Others.
  scope: string | null;
}

export function filterActive(s: DiarySearch): boolean {
  return s.open && (s.query.trim() !== '' || s.rangeDays > 0 || s.from !== '' || s.to !== '' || s.scope !== null);
}

// `rangeStart`: the local date `rangeDays` days before today.
export function filterEntries(
  entries: readonly ItemActividad[],
  s: DiarySearch,
  rangeStart: string,
  horarios: readonly Horario[],
): ItemActividad[] {
  if (!filterActive(s)) return [...entries];
  const q = s.query.trim().toLowerCase();
  return entries.filter((e) => {
    const day = entryDay(e);
    if (q && !e.text.toLowerCase().includes(q)) return false;
    if (s.rangeDays > 0 && day < rangeStart) return false;
    if (s.from && day < s.from) return false;
    if (s.to && day > s.to) return false;
    return s.scope === null || entryScope(e, horarios) === s.scope;
  });
}

// A row of the diary: one entry, or a run of sessions shown as one.
export interface DiaryRow extends ItemActividad {
  // Every id the row stands for (one unless a merged run).
  ids: number[];
}

// Built field by field: copying a parsed record with a spread costs many
// times more, and a year of entries makes that the bulk of drawing the diary.
function rowOf(e: ItemActividad, text: string, minutes: number | null, ids: number[]): DiaryRow {
  const { kind, id, ts, es_vuro, esfuerzo, ambito } = e;
  return { kind, id, text, ts, es_vuro, esfuerzo, ambito, minutes, ids };
}

// The end (exclusive) of the run of entries that starts at `i`: a run of
// sessions, or the one entry.
function runEnd(entries: readonly ItemActividad[], i: number): number {
  let j = i + 1;
  if (entries[i].kind === 'session') while (j < entries.length && entries[j].kind === 'session') j++;
  return j;
}

function runRow(run: readonly ItemActividad[]): DiaryRow {
  if (run.length === 1) return rowOf(run[0], run[0].text, run[0].minutes, [run[0].id]);
  const earliest = run.reduce((a, b) => (b.ts < a.ts ? b : a));
  return rowOf(
    earliest,
    [...new Set(run.map((e) => e.text))].join(' + '),
    run.reduce((sum, e) => sum + (e.minutes ?? 0), 0),
    run.map((e) => e.id),
  );
}

export function mergeSessionRuns(entries: readonly ItemActividad[]): DiaryRow[] {
  const rows: DiaryRow[] = [];
  for (let i = 0; i < entries.length;) {
    const j = runEnd(entries, i);
    rows.push(runRow(entries.slice(i, j)));
    i = j;
  }
  return rows;
}

export interface DiaryDay {
  day: string;
  rows: DiaryRow[];
}

// The entries of each day, in the list's order, the days in order of first
// appearance. The chronicle comes newest first, so an entry is nearly always
// of the day before it, which is told without cutting its day out.
function entriesByDay(entries: readonly ItemActividad[]): Map<string, ItemActividad[]> {
  const days = new Map<string, ItemActividad[]>();
  let day = '';
  let list: ItemActividad[] | null = null;
  for (const e of entries) {
    if (list === null || e.ts.length < 10 || day.length < 10 || !e.ts.startsWith(day)) {
      day = entryDay(e);
      list = days.get(day) ?? null;
      if (list === null) days.set(day, (list = []));
    }
    list.push(e);
  }
  return days;
}

// How many rows a day's entries make, without making them.
function rowCountOf(entries: readonly ItemActividad[]): number {
  let n = 0;
  for (let i = 0; i < entries.length; i = runEnd(entries, i)) n++;
  return n;
}

// The diary's days, built again at every read and search. A day holding the
// very entry objects of an earlier build is given back as the day built
// then, and a row as the row built then, so a keyed list redraws only what
// changed (paired with a read that keeps the entries it did not change,
// `keepUnchanged`). A day's rows are made when first asked for: a year of
// days is grouped at every read, and only the days drawn need their rows.
export class DiaryRows {
  private made = new WeakMap<ItemActividad, { run: ItemActividad[]; row: DiaryRow }>();
  private madeDays = new Map<string, { entries: readonly ItemActividad[]; day: DiaryDay }>();

  daysOf(byDay: ReadonlyMap<string, readonly ItemActividad[]>): DiaryDay[] {
    const madeDays = new Map<string, { entries: readonly ItemActividad[]; day: DiaryDay }>();
    const days = [...byDay].map(([day, entries]) => {
      const before = this.madeDays.get(day);
      const d = before && sameItems(before.entries, entries) ? before.day : this.dayOf(day, entries);
      madeDays.set(day, { entries, day: d });
      return d;
    });
    this.madeDays = madeDays;
    return days;
  }

  private dayOf(day: string, entries: readonly ItemActividad[]): DiaryDay {
    let rows: DiaryRow[] | null = null;
    const make = () => this.rows(entries);
    return {
      day,
      get rows() {
        return (rows ??= make());
      },
    };
  }

  private rows(entries: readonly ItemActividad[]): DiaryRow[] {
    const rows: DiaryRow[] = [];
    for (let i = 0; i < entries.length;) {
      const j = runEnd(entries, i);
      const before = this.made.get(entries[i]);
      if (before && before.run.length === j - i && before.run.every((e, k) => e === entries[i + k]))
        rows.push(before.row);
      else {
        const run = entries.slice(i, j);
        const row = runRow(run);
        this.made.set(entries[i], { run, row });
        rows.push(row);
      }
      i = j;
    }
    return rows;
  }
}

const sameItems = <T>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((x, i) => x === b[i]);

const byTime = (a: ItemActividad, b: ItemActividad) => (a.ts < b.ts ? -1 : a.ts > b.ts ? 1 : 0);

// The stars of one day's entries into `stars`, by entry key: its firsts
// counted in time order (entries of the same time in the list's order).
function addDayStars(day: readonly ItemActividad[], stars: Map<string, number>): void {
  const firsts = new Set<string>();
  const first = (what: string) => !firsts.has(what) && !!firsts.add(what);
  for (const e of [...day].sort(byTime)) {
    let n: number;
    if (e.kind === 'task')
      n = e.es_vuro ? (first('mision') ? 5 : 3) : e.esfuerzo === 'alta' ? 3 : e.esfuerzo === 'media' ? 2 : 1;
    else if (e.kind === 'note' || e.kind === 'animo') n = first(e.kind) ? 1 : 0;
    else if (e.kind === 'session') n = Math.max(0, Math.floor((e.minutes ?? 0) / 5));
    else if (e.kind === 'trabajo') n = 0;
    else n = 1;
    stars.set(entryKey(e), n);
  }
}

// Stars by entry key, counted over the whole chronicle in time order, so a
// day's first mission or note is found even while a filter hides it. Only a
// day's own entries decide its firsts.
export function entryStars(entries: readonly ItemActividad[]): Map<string, number> {
  const stars = new Map<string, number>();
  for (const day of entriesByDay(entries).values()) addDayStars(day, stars);
  return stars;
}

export function rowStars(row: DiaryRow, stars: ReadonlyMap<string, number>): number {
  return row.ids.reduce((sum, id) => sum + (stars.get(entryKey({ kind: row.kind, id })) ?? 0), 0);
}

// The chronicle, or what a search found in it, as the diary shows it: its
// days and how many rows they hold. Stars are counted on the whole
// chronicle, for a day only when one of its rows asks, so a day's first
// mission or note counts while a search hides it.
export class Chronicle {
  readonly days: DiaryDay[];
  readonly rowCount: number;
  private readonly byDay: Map<string, ItemActividad[]>;
  private readonly stars = new Map<string, number>();
  private readonly starred = new Set<string>();

  constructor(
    readonly entries: readonly ItemActividad[],
    rows: DiaryRows = new DiaryRows(),
  ) {
    this.byDay = entriesByDay(entries);
    this.days = rows.daysOf(this.byDay);
    let n = 0;
    for (const list of this.byDay.values()) n += rowCountOf(list);
    this.rowCount = n;
  }

  // A row of these entries' days, or of a search over them.
  rowStars(row: DiaryRow): number {
    const day = entryDay(row);
    if (!this.starred.has(day)) {
      this.starred.add(day);
      addDayStars(this.byDay.get(day) ?? [], this.stars);
    }
    return rowStars(row, this.stars);
  }
}

export function diaryDayLabel(day: string, today: string, lang: string, t: TextLookup): string {
  const d = daysBetween(day, today);
  if (d === 0) return t('cronica_hoy');
  if (d === 1) return t('cronica_ayer');
  if (d >= 2 && d <= 6) return weekdayName(day, lang);
  return Number.isNaN(d) ? day : weekdayDayAndMonth(day, lang);
}

function localTime(ts: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?/.exec(ts);
  return m ? new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +(m[6] ?? 0)) : null;
}

// History protection: notes always go; "always" keeps everything else,
// "off" nothing; N months keeps what is younger than N calendar months.
export function canDeleteEntry(e: Pick<ItemActividad, 'kind' | 'ts'>, protection: string, now: Date): boolean {
  if (e.kind === 'note') return true;
  if (protection === 'always') return false;
  if (protection === 'off' || !e.ts) return true;
  const months = parseInt(protection, 10);
  if (Number.isNaN(months)) return false;
  const cutoff = new Date(now);
  // setMonth rolls a day the target month lacks into the next month.
  cutoff.setMonth(cutoff.getMonth() - months);
  const at = localTime(e.ts);
  return at !== null && at < cutoff;
}

export function canReopen(e: Pick<ItemActividad, 'kind' | 'ts'>, today: string): boolean {
  return e.kind === 'task' && entryDay(e) === today;
}

export function hasEntryOptions(
  e: Pick<ItemActividad, 'kind' | 'ts'>,
  today: string,
  protection: string,
  now: Date,
): boolean {
  return canReopen(e, today) || canDeleteEntry(e, protection, now);
}

export function entryIcon(e: Pick<ItemActividad, 'kind' | 'text'>): string {
  switch (e.kind) {
    case 'task':
      return '✓';
    case 'event':
      return '📅';
    case 'session':
      return '🧘';
    case 'trabajo':
      return '🛠️';
    case 'note':
      return parseNoteLink(e.text) ? '🔗' : '📄';
    default:
      return '📄';
  }
}
