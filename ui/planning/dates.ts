// Local calendar dates (YYYY-MM-DD) for the planning screens: day distances
// and the names of days and months in the interface language.

import { localDate } from '$base/clock';

// Local midnight of the date, or null when the text is not a real date.
export function localMidnight(ymd: string | null | undefined): Date | null {
  const m = typeof ymd === 'string' ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(ymd) : null;
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(y, mo - 1, d);
  // new Date rolls 2025-02-30 over into March; such a text is no date.
  date.setFullYear(y);
  return date.getFullYear() === y && date.getMonth() === mo - 1 && date.getDate() === d ? date : null;
}

export function isRealDate(ymd: string | null | undefined): boolean {
  return localMidnight(ymd) !== null;
}

// Whole days from `from` to `to`, rounded, so a day with a clock change still
// counts as one. NaN when either is not a date.
export function daysBetween(from: string, to: string): number {
  const a = localMidnight(from);
  const b = localMidnight(to);
  return a && b ? Math.round((b.getTime() - a.getTime()) / 86_400_000) : NaN;
}

export function addDays(ymd: string, n: number): string {
  const d = localMidnight(ymd);
  if (!d) return ymd;
  d.setDate(d.getDate() + n);
  return localDate(d);
}

export function weekdayOf(ymd: string): number {
  return localMidnight(ymd)?.getDay() ?? NaN;
}

// An unknown language code falls back to the runtime's own locale rather
// than throwing in the middle of a render.
// Making a formatter costs far more than using one, and a long list formats
// a date per row: each language and shape is made once.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatter(lang: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = lang + ' ' + JSON.stringify(options);
  let f = formatters.get(key);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat(lang, options);
    } catch {
      f = new Intl.DateTimeFormat(undefined, options);
    }
    formatters.set(key, f);
  }
  return f;
}

const WEEKDAY: Intl.DateTimeFormatOptions = { weekday: 'long' };
const DAY_MONTH: Intl.DateTimeFormatOptions = { day: 'numeric', month: 'short' };
const WEEKDAY_DAY_MONTH: Intl.DateTimeFormatOptions = { weekday: 'short', day: 'numeric', month: 'short' };

// The first formatter of a page also brings in the runtime's calendar data,
// which costs a screen's whole first frame: the frame makes the screens' own
// while the page is idle, before a screen needs them.
export function prepareDateFormats(lang: string): void {
  for (const options of [WEEKDAY, DAY_MONTH, WEEKDAY_DAY_MONTH]) formatter(lang, options).format(0);
}

function format(ymd: string, lang: string, options: Intl.DateTimeFormatOptions): string {
  const d = localMidnight(ymd);
  return d ? formatter(lang, options).format(d) : ymd;
}

export function weekdayName(ymd: string, lang: string): string {
  return format(ymd, lang, WEEKDAY);
}

export function dayAndMonth(ymd: string, lang: string): string {
  return format(ymd, lang, DAY_MONTH);
}

export function weekdayDayAndMonth(ymd: string, lang: string): string {
  return format(ymd, lang, WEEKDAY_DAY_MONTH);
}
