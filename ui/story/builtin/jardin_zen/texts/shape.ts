// The shape of every language's texts but the model's: English is the model,
// and every language renames the interface words that the English texts
// rename, and no other.

import type { JardinTextosBase, ListasNombre, ListasNombrePorGenero, VocabularioListas } from '../pack';
import type { en } from './en';

export type VocabularioJardin = keyof (typeof en)['vocabulario'];

// The interface words a language renames: every one of the model's keys, the
// lists among them at their sizes.
export type VocabularioTextos = Record<Exclude<VocabularioJardin, keyof VocabularioListas>, string> & VocabularioListas;

export type JardinTextos = JardinTextosBase<VocabularioTextos, ListasNombre>;
export type JardinTextosGenero = JardinTextosBase<VocabularioTextos, ListasNombrePorGenero>;
