// The text lookups every screen uses. Three sources, in order: the dictionary
// in the current language, the active story's vocabulary, the English
// dictionary. A lookup names a key of the tables alone (the English table is
// its fallback); only a key outside them names its own fallback, shown when
// neither the story nor a table has the key. No lookup fails. They read the reactive `idiomaPref` and
// `temaState`, so a lookup made while a screen renders re-runs by itself when
// the language or the story changes.

import { ownEntry } from '$base/own';
import { idiomaActual, tableEntry, type OutsideKey, type TextKey } from '$base/texts';
import { temaState } from './tema-state.svelte';

export type FormatValues = Readonly<Record<string, string | number>>;

// Present means defined and not null: an empty text is present.
function present(value: unknown): boolean {
  return value !== undefined && value !== null;
}

// The element a list shows today; within one life of the page a list keeps its
// element for the same story, language and UTC date. Never stored, never pruned.
const picksDelDia = new Map<string, string>();

export function pickDelDia(key: string, list: readonly string[]): string {
  if (list.length === 0) return key;
  const today = new Date().toISOString().slice(0, 10);
  const pickKey = [temaState.id, idiomaActual(), key, today].join(':');
  const kept = picksDelDia.get(pickKey);
  if (kept !== undefined && list.includes(kept)) return kept;
  const chosen = list[Math.floor(Math.random() * list.length)];
  picksDelDia.set(pickKey, chosen);
  return chosen;
}

function asText(key: string, value: unknown): string {
  // Lists are picked from in place: a lookup runs at every render.
  return Array.isArray(value) ? String(pickDelDia(key, value)) : String(value);
}

interface Sources {
  // The current language's entry, unless that language has no table or lacks the key.
  own: unknown;
  // True when the dictionary in the user's language wins over a story whose
  // texts are in another language.
  ownWins: boolean;
  story: unknown;
  english: unknown;
}

function sources(key: string): Sources {
  const lang = idiomaActual();
  const own = tableEntry(lang, key);
  const story = temaState.actual;
  const idiomaTextos = story?.idiomaTextos || null;
  return {
    own,
    ownWins: present(own) && story !== null && idiomaTextos !== null && idiomaTextos !== lang,
    story: story ? ownEntry(story.vocabulario ?? {}, key) : undefined,
    english: tableEntry('en', key),
  };
}

function lookup(key: string, fallback?: string): string {
  const s = sources(key);
  if (s.ownWins) return asText(key, s.own);
  if (present(s.story)) return asText(key, s.story);
  const e = present(s.own) ? s.own : s.english;
  if (present(e)) return asText(key, e);
  return fallback ?? key;
}

export function temaText(key: TextKey): string;
export function temaText<K extends string>(key: K & OutsideKey<K>, fallback: string): string;
export function temaText(key: string, fallback?: string): string {
  return lookup(key, fallback);
}

function asList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(String) : [String(value)];
}

// Like temaText but never picks: a list comes whole, a text as a one-element list.
export function temaTextList(key: TextKey): string[];
export function temaTextList<K extends string>(key: K & OutsideKey<K>, fallback: string): string[];
export function temaTextList(key: string, fallback?: string): Array<string | undefined> {
  const s = sources(key);
  if (s.ownWins) return asList(s.own);
  if (Array.isArray(s.story) || typeof s.story === 'string') return asList(s.story);
  const e = present(s.own) ? s.own : s.english;
  if (present(e)) return asList(e);
  return [fallback];
}

// Fills "{name}" placeholders literally, in the order of the values; a
// placeholder without a value stays visible as written.
export function fillPlaceholders(text: string, values: FormatValues): string {
  let out = text;
  for (const [name, value] of Object.entries(values)) {
    out = out.split('{' + name + '}').join(String(value));
  }
  return out;
}

export function temaTextFmt(key: TextKey, values: FormatValues): string;
export function temaTextFmt<K extends string>(key: K & OutsideKey<K>, fallback: string, values: FormatValues): string;
export function temaTextFmt(key: string, fallbackOrValues: string | FormatValues, values: FormatValues = {}): string {
  return typeof fallbackOrValues === 'string'
    ? fillPlaceholders(lookup(key, fallbackOrValues), values)
    : fillPlaceholders(lookup(key), fallbackOrValues);
}
