// The stories the interface ships, in the order the root layout registers
// them. Their drawings are in the first script only when small (data
// addresses); large ones are files fetched when shown. Their texts come one
// language at a time.

import { jardinZen } from './jardin_zen';
import { montana } from './montana';
import { quotes } from './quotes';
import type { BuiltinStory } from './types';

export type { BuiltinStory } from './types';

export const BUILTIN_STORIES: readonly BuiltinStory[] = [jardinZen, montana, quotes];

type PackObject = Record<string, unknown> & { textos: Record<string, unknown> };

// The language whose texts a story compiles with for an interface language:
// that one when the story has it, else English.
const textsLanguage = (story: BuiltinStory, lang: string) => (Object.hasOwn(story.textos, lang) ? lang : 'en');

// One pack object per story, the source the story engine keeps and compiles.
// Its `textos` names every language of the story, in order, so the language
// select lists them all; an entry stays empty until `loadTexts` brings that
// language into memory, which the page awaits before it puts the language in
// force (the engine compiles only from entries that are there).
export function createBuiltinPacks(stories: readonly BuiltinStory[] = BUILTIN_STORIES) {
  const packs: PackObject[] = stories.map((s) => ({
    ...s.estructura,
    textos: Object.fromEntries(Object.keys(s.textos).map((lang) => [lang, undefined]))
  }));
  const loading = new Map<string, Promise<void>>();

  function loadStoryTexts(i: number, lang: string): Promise<void> {
    const key = `${stories[i].estructura.id}:${lang}`;
    let pending = loading.get(key);
    if (!pending) {
      pending = stories[i].textos[lang]().then(
        (textos) => void (packs[i].textos[lang] = textos),
        (e: unknown) => {
          loading.delete(key);
          throw e;
        }
      );
      loading.set(key, pending);
    }
    return pending;
  }

  // Every story's texts for an interface language; once in memory they stay.
  async function loadTexts(lang: string): Promise<void> {
    await Promise.all(stories.map((s, i) => loadStoryTexts(i, textsLanguage(s, lang))));
  }

  return { packs, loadTexts };
}

// A story with the texts of all its languages, as a package file would hold it.
export async function completePack(story: BuiltinStory): Promise<PackObject> {
  const langs = Object.keys(story.textos);
  const textos = await Promise.all(langs.map((lang) => story.textos[lang]()));
  return { ...story.estructura, textos: Object.fromEntries(langs.map((lang, i) => [lang, textos[i]])) };
}
