// The mountain trail pack, whole: the shared structure and the texts of
// every language, each language's procedural nodes drawn with the same six
// pictures.

import type { PackTextos } from '../types';
import { GEN_ARTE } from './art';
import { MONTANA_ESTRUCTURA } from './pack';
import { de } from './texts/de';
import { en } from './texts/en';
import { es } from './texts/es';
import { fr } from './texts/fr';
import { ja } from './texts/ja';
import { ko } from './texts/ko';
import { pt } from './texts/pt';

const withGenArt = <T extends PackTextos>(textos: T): T => ({ ...textos, gen: textos.gen && { ...textos.gen, arte: GEN_ARTE } });

export const montana = {
  ...MONTANA_ESTRUCTURA,
  textos: {
    en: withGenArt(en),
    es: withGenArt(es),
    pt: withGenArt(pt),
    fr: withGenArt(fr),
    de: withGenArt(de),
    ja: withGenArt(ja),
    ko: withGenArt(ko)
  }
};
