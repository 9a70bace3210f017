// The stories the interface ships, in the order the root layout registers
// them, and what of them is in memory. The first script carries the story
// shown at start whole (its structure with its small drawings; large
// drawings are files fetched when shown) and of the others only what the
// stories list shows: their id, colours and names. A story comes whole the
// first time it is shown, and texts come one language at a time.

import { DEFAULT_TEMA } from '../tema-state.svelte';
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

// A story's stand-in: a valid pack of its identity alone, named in every
// language it has; what the stories list shows of it before it is first shown.
export const standIn = ({ identidad, textos }: BuiltinStory): PackObject => ({
  formato: 1,
  id: identidad.id,
  colores: identidad.colores,
  textos: Object.fromEntries(Object.keys(textos).map((lang) => [lang, { nombre: identidad.nombres[lang] }])),
});

// What the root layout registers: for each story, in order, its pack and the
// engine's flags. The story shown at start is whole once `loadTexts` has run
// for the language in force; the others are stand-ins whose flag `whole`
// brings the whole pack. A whole pack's `textos` names every language of the
// story, in order, so the language select lists them all; an entry stays
// empty until `loadTexts` brings that language into memory, which the page
// awaits before it puts the language in force.
export function createBuiltinPacks(
  stories: readonly BuiltinStory[] = BUILTIN_STORIES,
  shownAtStart: string = DEFAULT_TEMA,
) {
  const whole = new Map<number, Promise<PackObject>>();
  const loading = new Map<string, Promise<void>>();

  function wholePack(i: number): Promise<PackObject> {
    let pending = whole.get(i);
    if (!pending) {
      const story = stories[i];
      pending = story.estructura().then((estructura) => ({
        ...estructura,
        textos: Object.fromEntries(Object.keys(story.textos).map((lang) => [lang, undefined])),
      }));
      // A failed load is tried again when next asked for.
      pending.catch(() => whole.delete(i));
      whole.set(i, pending);
    }
    return pending;
  }

  function loadStoryTexts(i: number, lang: string): Promise<void> {
    const key = `${i}:${lang}`;
    let pending = loading.get(key);
    if (!pending) {
      pending = Promise.all([wholePack(i), stories[i].textos[lang]()]).then(([pack, textos]) => {
        pack.textos[lang] = textos;
      });
      pending.catch(() => loading.delete(key));
      loading.set(key, pending);
    }
    return pending;
  }

  // The texts of a language for every story that is whole or on its way;
  // once in memory they stay.
  async function loadTexts(lang: string): Promise<void> {
    await Promise.all([...whole.keys()].map((i) => loadStoryTexts(i, textsLanguage(stories[i], lang))));
  }

  // A story whole, with the texts of one language.
  async function wholeWith(i: number, lang: string): Promise<PackObject> {
    await loadStoryTexts(i, textsLanguage(stories[i], lang));
    return wholePack(i);
  }

  stories.forEach((s, i) => {
    if (s.identidad.id === shownAtStart) void wholePack(i);
  });

  // Once `loadTexts` has run: the pack of each story, whole or its stand-in.
  async function registrations(): Promise<
    { pack: PackObject; flags: { whole?: (lang: string) => Promise<PackObject> } }[]
  > {
    return Promise.all(
      stories.map(async (s, i) =>
        whole.has(i)
          ? { pack: await wholePack(i), flags: {} }
          : { pack: standIn(s), flags: { whole: (lang: string) => wholeWith(i, lang) } },
      ),
    );
  }

  return { loadTexts, registrations };
}

// A story with the texts of all its languages, as a package file would hold it.
export async function completePack(story: BuiltinStory): Promise<PackObject> {
  const langs = Object.keys(story.textos);
  const [estructura, ...textos] = await Promise.all([story.estructura(), ...langs.map((lang) => story.textos[lang]())]);
  return { ...estructura, textos: Object.fromEntries(langs.map((lang, i) => [lang, textos[i]])) };
}
