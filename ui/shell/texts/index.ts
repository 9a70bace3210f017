// The interface's texts, for every screen.
//
// How a screen uses them:
//   import { temaText, temaTextFmt, temaTextList } from '$shell/texts';
//   <h1>{temaText('tareas_titulo', 'Tasks')}</h1>
//   <p>{temaTextFmt('vuro_empezar', 'Start {n} min', { n: 15 })}</p>
// Always name the key and pass its English text as the fallback, and set the
// answer as text (never as HTML). A count-dependent text comes as a `_singular`
// key (count exactly 1) and a `_plural` key; pick the key by the count.
//
// The lookups are the story engine's (they read the active story's
// vocabulary) and read the reactive `idiomaPref`, so a call made in markup or
// in a `$derived` re-runs by itself when the language or the story changes;
// nothing needs to subscribe. Code that formats dates or weekday names uses
// `idiomaActual()` as the locale.
//
// The language select calls the story engine's `setTemaIdioma('auto' | code)`;
// the engine's start-up reads the stored preference before it compiles its packs.

export { uiTexts, LANGUAGES, tableFor, type LanguageCode, type TextTable, type TextValue } from './catalogue';
export { idiomaPref, idiomaSistema, idiomaActual } from './language.svelte';
export {
  temaText,
  temaTextFmt,
  temaTextList,
  pickDelDia,
  fillPlaceholders,
  type FormatValues
} from '../../story/texts';
export { storedValueText, type StoredValueKind } from './stored-values';
export {
  errorText,
  needsPassword,
  isWrongPassword,
  isWrongPasswordSync,
  PASSWORD_REQUIRED,
  WRONG_PASSWORD,
  type ErrorContext
} from './errors';
export { cambiosText, leftText, type CambiosCounts } from './words';
