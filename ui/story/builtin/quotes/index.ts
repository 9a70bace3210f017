// The quotes story, ready to register: the shared look of ./pack.ts with its
// words in the seven interface languages.
import { quotesBase } from './pack';
import { de } from './texts/de';
import { en } from './texts/en';
import { es } from './texts/es';
import { fr } from './texts/fr';
import { ja } from './texts/ja';
import { ko } from './texts/ko';
import { pt } from './texts/pt';

export const quotes = { ...quotesBase, textos: { en, es, pt, fr, de, ja, ko } };
