// The mountain trail, as the interface ships it. It is the story shown at
// start, so its shared structure (with its small drawings) travels in the
// first script; each language's texts load when that language is in force,
// each language's procedural nodes drawn with the same six pictures.

import type { BuiltinStory, PackTextos } from '../types';
import { GEN_ARTE } from './art';
import { MONTANA_IDENTIDAD } from './identity';
import { MONTANA_ESTRUCTURA } from './pack';

const withGenArt = <T extends PackTextos>(textos: T): T => ({
  ...textos,
  gen: textos.gen && { ...textos.gen, arte: GEN_ARTE },
});

export const montana: BuiltinStory = {
  identidad: MONTANA_IDENTIDAD,
  estructura: async () => MONTANA_ESTRUCTURA,
  textos: {
    en: () => import('./texts/en').then((m) => withGenArt(m.en)),
    es: () => import('./texts/es').then((m) => withGenArt(m.es)),
    pt: () => import('./texts/pt').then((m) => withGenArt(m.pt)),
    fr: () => import('./texts/fr').then((m) => withGenArt(m.fr)),
    de: () => import('./texts/de').then((m) => withGenArt(m.de)),
    ja: () => import('./texts/ja').then((m) => withGenArt(m.ja)),
    ko: () => import('./texts/ko').then((m) => withGenArt(m.ko)),
  },
};
