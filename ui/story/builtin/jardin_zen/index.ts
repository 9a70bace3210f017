// The zen garden pack, whole: the shared structure and the texts of every
// language written so far, each language's generated nodes drawn with the
// same five pictures. A language joins with its import and its name below,
// in the interface's order (en, es, pt, fr, de, ja, ko).

import type { PackTextos } from '../types';
import { GEN_ARTE } from './art';
import { JARDIN_ESTRUCTURA } from './pack';
import { en } from './texts/en';
import { ja } from './texts/ja';
import { ko } from './texts/ko';

const withGenArt = <T extends PackTextos>(textos: T): T => ({ ...textos, gen: textos.gen && { ...textos.gen, arte: GEN_ARTE } });

export const jardinZen = {
  ...JARDIN_ESTRUCTURA,
  textos: {
    en: withGenArt(en),
    ja: withGenArt(ja),
    ko: withGenArt(ko)
  }
};
