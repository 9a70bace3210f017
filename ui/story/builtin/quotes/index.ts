// The quotes story, as the interface ships it: the shared look of ./pack.ts,
// and its words in the seven interface languages, each loaded when its
// language is in force.
import type { BuiltinStory } from '../types';
import { quotesBase } from './pack';

export const quotes: BuiltinStory = {
  estructura: quotesBase,
  textos: {
    en: () => import('./texts/en').then((m) => m.en),
    es: () => import('./texts/es').then((m) => m.es),
    pt: () => import('./texts/pt').then((m) => m.pt),
    fr: () => import('./texts/fr').then((m) => m.fr),
    de: () => import('./texts/de').then((m) => m.de),
    ja: () => import('./texts/ja').then((m) => m.ja),
    ko: () => import('./texts/ko').then((m) => m.ko)
  }
};
