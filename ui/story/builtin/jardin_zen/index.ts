// The zen garden, as the interface ships it: only its identity travels in
// the first script; its structure (with its small drawings) loads when the
// garden is first shown, and each language's texts when that language is in
// force, each language's generated nodes drawn with the same five pictures.

import type { BuiltinStory, PackTextos } from '../types';
import { JARDIN_IDENTIDAD } from './identity';

// The pictures come with the texts: the structure's drawings module is
// loaded with either.
const withGenArt = <T extends PackTextos>(textos: T, arte: string[]): T => ({
  ...textos,
  gen: textos.gen && { ...textos.gen, arte },
});
const art = () => import('./art').then((m) => m.GEN_ARTE);

export const jardinZen: BuiltinStory = {
  identidad: JARDIN_IDENTIDAD,
  estructura: () => import('./pack').then((m) => m.JARDIN_ESTRUCTURA),
  textos: {
    en: () => Promise.all([import('./texts/en'), art()]).then(([m, arte]) => withGenArt(m.en, arte)),
    es: () => Promise.all([import('./texts/es'), art()]).then(([m, arte]) => withGenArt(m.es, arte)),
    pt: () => Promise.all([import('./texts/pt'), art()]).then(([m, arte]) => withGenArt(m.pt, arte)),
    fr: () => Promise.all([import('./texts/fr'), art()]).then(([m, arte]) => withGenArt(m.fr, arte)),
    de: () => Promise.all([import('./texts/de'), art()]).then(([m, arte]) => withGenArt(m.de, arte)),
    ja: () => Promise.all([import('./texts/ja'), art()]).then(([m, arte]) => withGenArt(m.ja, arte)),
    ko: () => Promise.all([import('./texts/ko'), art()]).then(([m, arte]) => withGenArt(m.ko, arte)),
  },
};
