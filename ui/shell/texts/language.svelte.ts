// The interface language. `idiomaPref` is reactive state: every lookup reads
// it, so a text looked up while a component renders re-renders when it changes.

import { invoke } from '../invoke';
import { recompileTemas } from '../../story/vocabulary';

export const IDIOMA_SETTING = 'tema_idioma';

// "auto" follows the web view's language; any other value is a language code.
export const idiomaPref: { pref: string } = $state({ pref: 'auto' });

// The web view's language as a two-letter code; Spanish when it names none.
export function idiomaSistema(): string {
  const tag = globalThis.navigator?.language;
  if (typeof tag !== 'string' || tag === '') return 'es';
  return tag.slice(0, 2).toLowerCase();
}

// Read anew at every lookup, so the language follows the preference and the
// web view at once.
export function idiomaActual(): string {
  return idiomaPref.pref !== 'auto' ? idiomaPref.pref : idiomaSistema();
}

// The language select's one action: the texts change at once, the stories are
// compiled for the new language, and the choice is stored. A failed store is
// not reported: the choice holds until the page is loaded again.
export async function setIdiomaPref(code?: string | null): Promise<void> {
  idiomaPref.pref = code ? code : 'auto';
  recompileTemas();
  try {
    await invoke<null>('set_setting', { key: IDIOMA_SETTING, value: idiomaPref.pref });
  } catch {
    // The language in force stays as chosen.
  }
}

// The start-up read of the stored preference: a non-empty stored code wins;
// an absent or empty value, or a failed read, leaves "auto".
export async function loadIdiomaPref(): Promise<void> {
  try {
    const stored = await invoke<string | null>('get_setting', { key: IDIOMA_SETTING });
    if (typeof stored === 'string' && stored !== '') idiomaPref.pref = stored;
  } catch {
    // Keep "auto".
  }
}
