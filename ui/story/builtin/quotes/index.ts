// The quotes story, as the interface ships it: only its identity travels in
// the first script; the shared look of ./pack.ts loads when the story is
// first shown, and its words in each of the seven interface languages when
// that language is in force.
import type { BuiltinStory } from '../types';
import { QUOTES_IDENTIDAD } from './identity';

export const quotes: BuiltinStory = {
  identidad: QUOTES_IDENTIDAD,
  estructura: () => import('./pack').then((m) => m.quotesBase),
  textos: {
    en: () => import('./texts/en').then((m) => m.en),
    es: () => import('./texts/es').then((m) => m.es),
    pt: () => import('./texts/pt').then((m) => m.pt),
    fr: () => import('./texts/fr').then((m) => m.fr),
    de: () => import('./texts/de').then((m) => m.de),
    ja: () => import('./texts/ja').then((m) => m.ja),
    ko: () => import('./texts/ko').then((m) => m.ko),
  },
};
