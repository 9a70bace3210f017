// The text lookups. Three sources, in order: the dictionary in the current
// language, the active story's vocabulary, the English dictionary; then the
// caller's fallback (its English text), then the key itself. No lookup fails.

import { entry, tableFor, uiTexts, type TextValue } from './catalogue';
import { idiomaActual } from './language.svelte';
import { activeStoryTexts } from '../../story/vocabulary';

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
  const pickKey = [activeStoryTexts().id, idiomaActual(), key, today].join(':');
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
  const own = entry(tableFor(lang), key);
  const story = activeStoryTexts();
  const compiled = story.vocabulario !== null;
  return {
    own,
    ownWins: present(own) && compiled && story.idiomaTextos !== null && story.idiomaTextos !== lang,
    story: compiled ? entry(story.vocabulario, key) : undefined,
    english: entry(uiTexts.en, key)
  };
}

export function temaText(key: string, fallback?: string): string {
  const s = sources(key);
  if (s.ownWins) return asText(key, s.own);
  if (present(s.story)) return asText(key, s.story);
  const e = present(s.own) ? s.own : s.english;
  if (present(e)) return asText(key, e);
  return fallback ?? key;
}

function asList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(String) : [String(value)];
}

// Like temaText but never picks: a list comes whole, a text as a one-element list.
export function temaList(key: string, fallback: string): string[];
export function temaList(key: string, fallback?: string): Array<string | undefined>;
export function temaList(key: string, fallback?: string): Array<string | undefined> {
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

export function temaFormat(key: string, fallback: string | undefined, values: FormatValues): string {
  return fillPlaceholders(temaText(key, fallback), values);
}

// An achievement's label: per-story ids ("story__suffix") share the label of
// their suffix.
export function logroLabel(id: string, label?: string): string {
  const cut = id.indexOf('__');
  const key = 'logro_' + (cut >= 0 ? id.slice(cut + 2) : id);
  return temaText(key, label || id);
}

// Stored values that are kept in Spanish whatever the language, shown through
// their text keys; a value missing from its table shows as stored.
const STORED_VALUE_KEYS = {
  energia: { baja: 'energia_baja', media: 'energia_media', alta: 'energia_alta' },
  insistencia: { suave: 'insist_suave', media: 'insist_media', firme: 'insist_firme' },
  intencion: {
    ahora: 'int_ahora',
    'después de comer': 'int_despues_comer',
    'esta tarde': 'int_esta_tarde',
    mañana: 'int_manana'
  }
} as const satisfies Record<string, Record<string, string>>;

export type StoredValueKind = keyof typeof STORED_VALUE_KEYS;

export function storedValueText(kind: StoredValueKind, stored: string): string {
  const key = entry(STORED_VALUE_KEYS[kind], stored);
  return typeof key === 'string' ? temaText(key, stored) : stored;
}

export type { TextValue };
