// The interface's own texts in every language it ships. Each table holds the
// same keys in the same order; the English table is the last resort of every
// lookup. The tables are data: translators edit the JSON files, and
// scripts/check-texts.mjs keeps them consistent.
//
// Each table is a script of its own, loaded when its language is chosen
// (`loadTable`); a language comes into force only once its table is in
// memory, so the lookups stay synchronous and never show a key or another
// language for a moment. English, the last resort of every lookup, is read
// only where a language has no table: every shipped table holds every key
// (scripts/check-texts.mjs), so the English table is loaded for a language
// the interface does not ship, or whose table failed to load, and for English.

import { SvelteMap } from 'svelte/reactivity';
import type en from './en.json';

// A value is a plain text, a text with {name} placeholders, or a list of texts.
export type TextValue = string | readonly string[];
export type TextTable = Readonly<Record<string, TextValue>>;

export const LANGUAGES = ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'] as const;
export type LanguageCode = (typeof LANGUAGES)[number];

// A key of the tables, as the English table holds them: a lookup of any other
// key does not type-check.
export type TextKey = keyof typeof en;

// A key that is not one of the tables' (a story's own word, or a text kept out
// of the tables on purpose): its caller names the text to show without one.
export type OutsideKey<K extends string> = K extends TextKey ? never : K;

type TableChunks = Record<string, () => Promise<TextTable>>;

// Keyed by file ("./de.json"), as the bundler lists them.
const CHUNKS: TableChunks = import.meta.glob<TextTable>('./*.json', { import: 'default' });

// The tables in memory. Reactive, so a text looked up before its table
// arrived shows anew once it is there.
export function createTextTables(chunks: TableChunks = CHUNKS) {
  const tables = new SvelteMap<string, TextTable>();
  const loading = new Map<string, Promise<boolean>>();

  // The table of a language code, or undefined while it is not loaded and for
  // a code the interface does not ship (such a code is valid: its lookups fall
  // through to the story and English).
  function tableFor(lang: string): TextTable | undefined {
    return tables.get(lang);
  }

  // The plain lookup: a key's entry in one language's table, undefined when
  // that table is not in memory or lacks the key.
  function tableEntry(lang: string, key: string): TextValue | undefined {
    const table = tables.get(lang);
    return table && Object.hasOwn(table, key) ? table[key] : undefined;
  }

  // The table of one shipped language; false when the code names none or its
  // script failed (the next call tries again).
  function loadShipped(lang: string): Promise<boolean> {
    if (tables.has(lang)) return Promise.resolve(true);
    const chunk = Object.hasOwn(chunks, `./${lang}.json`) ? chunks[`./${lang}.json`] : undefined;
    if (!chunk) return Promise.resolve(false);
    let pending = loading.get(lang);
    if (!pending) {
      pending = chunk().then(
        (table) => {
          tables.set(lang, table);
          return true;
        },
        () => {
          loading.delete(lang);
          return false;
        },
      );
      loading.set(lang, pending);
    }
    return pending;
  }

  // Resolves once the lookups in a language have what they read: its own
  // table, or the English one when it has none in memory.
  async function loadTable(lang: string): Promise<void> {
    if (!(await loadShipped(lang))) await loadShipped('en');
  }

  return { tableFor, tableEntry, loadTable };
}

export const { tableFor, tableEntry, loadTable } = createTextTables();
