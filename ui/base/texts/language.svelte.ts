// The interface language. `idiomaPref` is reactive state: every lookup reads
// it, so a text looked up while a component renders re-renders when it
// changes. The story engine reads the stored preference at start-up and owns
// the language select's action (`setTemaIdioma`), which also compiles the
// stories anew; both bring the language's texts into memory first and only
// then put it in force.

// "auto" follows the web view's language; any other value is a language code.
export const idiomaPref: { pref: string } = $state({ pref: 'auto' });

// The web view's language as a two-letter code; Spanish when it names none.
export function idiomaSistema(): string {
  const tag = globalThis.navigator?.language;
  if (typeof tag !== 'string' || tag === '') return 'es';
  return tag.slice(0, 2).toLowerCase();
}

// The language a preference stands for.
export function idiomaDe(pref: string): string {
  return pref !== 'auto' ? pref : idiomaSistema();
}

// Read anew at every lookup, so the language follows the preference and the
// web view at once.
export function idiomaActual(): string {
  return idiomaDe(idiomaPref.pref);
}
