// The interface's own texts in every language it ships. Each table holds the
// same keys in the same order; the English table is the last resort of every
// lookup. The tables are data: translators edit the JSON files, and
// scripts/check-texts.mjs keeps them consistent.
//
// English travels in the first script: every lookup may fall back to it, so
// it is in memory before any text shows. Each other table is a script of its
// own, loaded when its language is chosen (`loadTable`); a language comes into
// force only once its table is in memory, so the lookups stay synchronous and
// never show English for a moment in place of the language chosen.

import { SvelteMap } from 'svelte/reactivity';
import en from './en.json';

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
const CHUNKS: TableChunks = import.meta.glob<TextTable>(['./*.json', '!./en.json'], { import: 'default' });

// The tables in memory, English from the start. Reactive, so a text looked up
// before its table arrived shows anew once it is there.
export function createTextTables(chunks: TableChunks = CHUNKS) {
  const tables = new SvelteMap<string, TextTable>([['en', en]]);
  const loading = new Map<string, Promise<void>>();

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

  // Resolves once the language's table is in memory; at once for English and
  // for a code the interface does not ship. A failed load leaves the language
  // without its table (its lookups fall through to English) and the next
  // call tries again.
  function loadTable(lang: string): Promise<void> {
    if (tables.has(lang)) return Promise.resolve();
    const chunk = Object.hasOwn(chunks, `./${lang}.json`) ? chunks[`./${lang}.json`] : undefined;
    if (!chunk) return Promise.resolve();
    let pending = loading.get(lang);
    if (!pending) {
      pending = chunk().then(
        (table) => void tables.set(lang, table),
        () => void loading.delete(lang)
      );
      loading.set(lang, pending);
    }
    return pending;
  }

  return { tableFor, tableEntry, loadTable };
}

export const { tableFor, tableEntry, loadTable } = createTextTables();
