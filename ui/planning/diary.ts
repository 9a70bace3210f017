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

export function mergeSessionRuns(entries: readonly ItemActividad[]): DiaryRow[] {
  const rows: DiaryRow[] = [];
  for (let i = 0; i < entries.length;) {
    let j = i;
    while (entries[i].kind === 'session' && j + 1 < entries.length && entries[j + 1].kind === 'session') j++;
    const run = entries.slice(i, j + 1);
    if (run.length === 1) rows.push({ ...run[0], ids: [run[0].id] });
    else {
      const earliest = run.reduce((a, b) => (b.ts < a.ts ? b : a));
      rows.push({
        ...earliest,
        text: [...new Set(run.map((e) => e.text))].join(' + '),
        minutes: run.reduce((sum, e) => sum + (e.minutes ?? 0), 0),
        ids: run.map((e) => e.id),
      });
    }
    i = j + 1;
  }
  return rows;
}

export interface DiaryDay {
  day: string;
  rows: DiaryRow[];
}

export function groupByDay(entries: readonly ItemActividad[]): DiaryDay[] {
  const days = new Map<string, ItemActividad[]>();
  for (const e of entries) {
    const list = days.get(entryDay(e));
    if (list) list.push(e);
    else days.set(entryDay(e), [e]);
  }
  return [...days].map(([day, list]) => ({ day, rows: mergeSessionRuns(list) }));
}

// Stars by entry key, counted over the whole chronicle in time order, so a
// day's first mission or note is found even while a filter hides it.
export function entryStars(entries: readonly ItemActividad[]): Map<string, number> {
  const stars = new Map<string, number>();
  const firsts = new Set<string>();
  const first = (what: string, e: ItemActividad) => {
    const k = `${what} ${entryDay(e)}`;
    if (firsts.has(k)) return false;
    firsts.add(k);
    return true;
  };
  for (const e of [...entries].sort((a, b) => (a.ts < b.ts ? -1 : a.ts > b.ts ? 1 : 0))) {
    let n: number;
    if (e.kind === 'task')
      n = e.es_vuro ? (first('mision', e) ? 5 : 3) : e.esfuerzo === 'alta' ? 3 : e.esfuerzo === 'media' ? 2 : 1;
    else if (e.kind === 'note' || e.kind === 'animo') n = first(e.kind, e) ? 1 : 0;
    else if (e.kind === 'session') n = Math.max(0, Math.floor((e.minutes ?? 0) / 5));
    else if (e.kind === 'trabajo') n = 0;
    else n = 1;
    stars.set(entryKey(e), n);
  }
  return stars;
}

export function rowStars(row: DiaryRow, stars: ReadonlyMap<string, number>): number {
  return row.ids.reduce((sum, id) => sum + (stars.get(entryKey({ kind: row.kind, id })) ?? 0), 0);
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
