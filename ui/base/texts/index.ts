// The interface's own texts: the tables of every language it ships, the
// language in force, and the plain lookup of a key in one table.
//
// Screens look their texts up through the story engine's lookups
// (`temaText`, `temaTextFmt`, `temaTextList` in $story/texts), which also read
// the active story's vocabulary. Every text is set as text, never as HTML. A
// count-dependent text comes as a `_singular` and a `_plural` key;
// `countKey` picks the one a count takes in the language.
//
// `idiomaPref` is reactive, so a lookup made in markup or in a `$derived`
// re-runs by itself when the language changes. Code that formats dates or
// weekday names uses `idiomaActual()` as the locale. The language select calls
// the story engine's `setTemaIdioma('auto' | code)`; the engine's start-up
// reads the stored preference before it compiles its packs.
//
// Only English and the language in force are in memory: another language's
// table loads when that language is chosen (`loadTable`, which the story
// engine awaits before it puts the language in force). Ajustes' own texts
// are a table of their own, loaded when Ajustes first opens
// (`loadAjustesTable`) and with every language put in force after that.

export {
  LANGUAGES,
  tableFor,
  tableEntry,
  loadTable,
  loadAjustesTable,
  type LanguageCode,
  type OutsideKey,
  type TextKey,
  type TextTable,
  type TextValue,
} from './catalogue';
export { idiomaPref, idiomaSistema, idiomaDe, idiomaActual } from './language.svelte';
export { wordInSentence } from './case';
export { countKey, takesSingular, type CountedKey } from './plural';
