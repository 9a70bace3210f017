// The zen garden, as the interface ships it: the shared structure, and the
// texts of every language, each loaded when its language is in force and
// each language's generated nodes drawn with the same five pictures.

import type { BuiltinStory, PackTextos } from '../types';
import { GEN_ARTE } from './art';
import { JARDIN_ESTRUCTURA } from './pack';

const withGenArt = <T extends PackTextos>(textos: T): T => ({ ...textos, gen: textos.gen && { ...textos.gen, arte: GEN_ARTE } });

export const jardinZen: BuiltinStory = {
  estructura: JARDIN_ESTRUCTURA,
  textos: {
    en: () => import('./texts/en').then((m) => withGenArt(m.en)),
    es: () => import('./texts/es').then((m) => withGenArt(m.es)),
    pt: () => import('./texts/pt').then((m) => withGenArt(m.pt)),
    fr: () => import('./texts/fr').then((m) => withGenArt(m.fr)),
    de: () => import('./texts/de').then((m) => withGenArt(m.de)),
    ja: () => import('./texts/ja').then((m) => withGenArt(m.ja)),
    ko: () => import('./texts/ko').then((m) => withGenArt(m.ko))
  }
};
