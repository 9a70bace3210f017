// The interface's own texts in every language it ships. Each table holds the
// same keys in the same order; the English table is the last resort of every
// lookup. The tables are data: translators edit the JSON files, and
// scripts/check-texts.mjs keeps them consistent.

import { ownEntry } from '../own';
import en from './en.json';
import es from './es.json';
import pt from './pt.json';
import fr from './fr.json';
import de from './de.json';
import ja from './ja.json';
import ko from './ko.json';

// A value is a plain text, a text with {name} placeholders, or a list of texts.
export type TextValue = string | readonly string[];
export type TextTable = Readonly<Record<string, TextValue>>;

export const LANGUAGES = ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'] as const;
export type LanguageCode = (typeof LANGUAGES)[number];

export const uiTexts: Readonly<Record<LanguageCode, TextTable>> = { en, es, pt, fr, de, ja, ko };

// A key of the tables, as the English table holds them: a lookup of any other
// key does not type-check.
export type TextKey = keyof typeof en;

// A key that is not one of the tables' (a story's own word, or a text kept out
// of the tables on purpose): its caller names the text to show without one.
export type OutsideKey<K extends string> = K extends TextKey ? never : K;

// The table of a language code, or undefined for a code the interface does not
// ship (such a code is valid: its lookups fall through to the story and English).
export function tableFor(lang: string): TextTable | undefined {
  return Object.hasOwn(uiTexts, lang) ? uiTexts[lang as LanguageCode] : undefined;
}

// The plain lookup: a key's entry in one language's table, undefined when the
// language ships no table or its table lacks the key.
export function tableEntry(lang: string, key: string): TextValue | undefined {
  return ownEntry(tableFor(lang), key);
}
