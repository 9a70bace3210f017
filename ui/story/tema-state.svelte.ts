// The active story, as every story-aware view reads it. The page's story
// engine (./engine.svelte.ts) is its only writer; an engine made for a test
// keeps a record of its own. While no story is active `actual` stays null and
// every reader falls back to its built-in look and words.

import type { TemaCompilado } from './pack';

export type { PaletaEntry, TemaColores, TemaCompilado, TemaTexto } from './pack';

// The story shown before the stored choice is known, and whenever the stored
// one is gone.
export const DEFAULT_TEMA = 'montana';

export class TemaStateRecord {
  id = $state(DEFAULT_TEMA);
  // A compiled pack never changes once registered: it is replaced whole.
  actual: TemaCompilado | null = $state.raw(null);
  // The scheme in force.
  oscuro = $state(false);
  // The active style map's "fondo-app" and "suave" values, empty when absent.
  fondoApp = $state('');
  suave = $state('');
}

export const temaState = new TemaStateRecord();
