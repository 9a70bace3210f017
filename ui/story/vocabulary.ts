// What the text lookups need of the active story: its id, and, while a
// compiled story is active, its vocabulary and the language its texts were
// compiled in. Reading goes through `temaState`, so a lookup made while a
// screen renders re-runs when the story changes.

import { temaState, type TemaTexto } from './tema-state.svelte';

export interface StoryTexts {
  // The active story's id; part of the key that keeps a day's pick from a list.
  id: string;
  // Null while no compiled story is active.
  vocabulario: Readonly<Record<string, TemaTexto>> | null;
  // The language code the story's texts were compiled in; null while no
  // compiled story is active or the story does not say.
  idiomaTextos: string | null;
}

export function activeStoryTexts(): StoryTexts {
  const actual = temaState.actual;
  return {
    id: temaState.id,
    vocabulario: actual ? (actual.vocabulario ?? {}) : null,
    idiomaTextos: actual?.idiomaTextos || null
  };
}

// The story engine compiles its packs again for a new interface language. It
// registers that step here so that changing the language does not have to know
// about the engine; until it registers, there is nothing to compile.
let recompile: (() => void) | null = null;

export function setRecompileTemas(step: (() => void) | null): void {
  recompile = step;
}

export function recompileTemas(): void {
  recompile?.();
}
