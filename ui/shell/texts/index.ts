// The interface's texts, for every screen.
//
// How a screen uses them:
//   import { temaText, temaFormat, temaList } from '$shell/texts';
//   <h1>{temaText('tareas_titulo', 'Tasks')}</h1>
//   <p>{temaFormat('vuro_empezar', 'Start {n} min', { n: 15 })}</p>
// Always name the key and pass its English text as the fallback, and set the
// answer as text (never as HTML). A count-dependent text comes as a `_singular`
// key (count exactly 1) and a `_plural` key; pick the key by the count.
//
// The lookups read the reactive `idiomaPref` and the active story, so a call
// made in markup or in a `$derived` re-runs by itself when the language or the
// story changes; nothing needs to subscribe. Code that formats dates or
// weekday names uses `idiomaActual()` as the locale.
//
// The language select calls `setIdiomaPref('auto' | code)`; the story engine's
// start-up awaits `loadIdiomaPref()` before it compiles its packs.

export { uiTexts, LANGUAGES, tableFor, type LanguageCode, type TextTable, type TextValue } from './catalogue';
export { idiomaPref, idiomaSistema, idiomaActual, setIdiomaPref, loadIdiomaPref, IDIOMA_SETTING } from './language.svelte';
export {
  temaText,
  temaFormat,
  temaList,
  pickDelDia,
  fillPlaceholders,
  logroLabel,
  storedValueText,
  type FormatValues,
  type StoredValueKind
} from './lookup';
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
