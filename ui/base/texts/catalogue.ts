// The interface's own texts in every language it ships. Each table holds the
// same keys in the same order; the English table is the last resort of every
// lookup. The tables are data: translators edit the JSON files, and
// scripts/check-texts.mjs keeps them consistent.
//
// Each language's texts come in two scripts of their own: the table of every
// screen and the frame (./LANG.json), and Ajustes' own table
// (./ajustes/LANG.json), which no other screen reads. A language comes into
// force only once its texts are in memory, so the lookups stay synchronous
// and never show a key or another language for a moment: `loadTable` brings
// a language's first table, and Ajustes' too once Ajustes has asked for it
// (`loadAjustesTable`, which its route awaits). English, the last resort of
// every lookup, is read only where a language has no table: every shipped
// table holds every key (scripts/check-texts.mjs), so the English table is
// loaded for a language the interface does not ship, or whose table failed to
// load, and for English.

import { SvelteMap } from 'svelte/reactivity';
import type enAjustes from './ajustes/en.json';
import type en from './en.json';

// A value is a plain text, a text with {name} placeholders, or a list of texts.
export type TextValue = string | readonly string[];
export type TextTable = Readonly<Record<string, TextValue>>;

export const LANGUAGES = ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'] as const;
export type LanguageCode = (typeof LANGUAGES)[number];

// A key of the tables, as the English tables hold them: a lookup of any other
// key does not type-check.
export type TextKey = keyof typeof en | keyof typeof enAjustes;

// A key that is not one of the tables' (a story's own word, or a text kept out
// of the tables on purpose): its caller names the text to show without one.
export type OutsideKey<K extends string> = K extends TextKey ? never : K;

type TableChunks = Record<string, () => Promise<TextTable>>;

// Keyed by file ("./de.json", "./ajustes/de.json"), as the bundler lists them.
const CHUNKS: TableChunks = import.meta.glob<TextTable>(['./*.json', './ajustes/*.json'], { import: 'default' });

// The folder of each table beside the first: a part of a language's texts
// that only some screens read.
type Part = '' | 'ajustes/';

// The tables in memory, each language's parts in one. Reactive, so a text
// looked up before its table arrived shows anew once it is there.
export function createTextTables(chunks: TableChunks = CHUNKS) {
  const tables = new SvelteMap<string, TextTable>();
  const loading = new Map<string, Promise<boolean>>();
  // The parts every language brings when it comes into force.
  const parts = new Set<Part>(['']);

  // The texts of a language code in memory, or undefined while none are and
  // for a code the interface does not ship (such a code is valid: its lookups
  // fall through to the story and English).
  function tableFor(lang: string): TextTable | undefined {
    return tables.get(lang);
  }

  // The plain lookup: a key's entry in one language's texts, undefined when
  // they are not in memory or lack the key.
  function tableEntry(lang: string, key: string): TextValue | undefined {
    const table = tables.get(lang);
    return table && Object.hasOwn(table, key) ? table[key] : undefined;
  }

  // One part of a shipped language; false when the code names none or its
  // script failed (the next call tries again).
  function loadShipped(part: Part, lang: string): Promise<boolean> {
    const file = `./${part}${lang}.json`;
    const chunk = Object.hasOwn(chunks, file) ? chunks[file] : undefined;
    if (!chunk) return Promise.resolve(false);
    let pending = loading.get(file);
    if (!pending) {
      pending = chunk().then(
        (table) => {
          const other = tables.get(lang);
          tables.set(lang, other ? { ...other, ...table } : table);
          return true;
        },
        () => {
          loading.delete(file);
          return false;
        },
      );
      loading.set(file, pending);
    }
    return pending;
  }

  // Every part asked for so far, of one language.
  async function loadParts(lang: string): Promise<boolean> {
    const loaded = await Promise.all([...parts].map((part) => loadShipped(part, lang)));
    return loaded.every(Boolean);
  }

  // Resolves once the lookups in a language have what they read: its own
  // tables, or the English ones when its own are not all in memory.
  async function loadTable(lang: string): Promise<void> {
    if (!(await loadParts(lang))) await loadParts('en');
  }

  // Ajustes' own table, in memory from now on for the language in force and
  // for every language put in force after it.
  function loadAjustesTable(lang: string): Promise<void> {
    parts.add('ajustes/');
    return loadTable(lang);
  }

  return { tableFor, tableEntry, loadTable, loadAjustesTable };
}

export const { tableFor, tableEntry, loadTable, loadAjustesTable } = createTextTables();
