// The quotes story, apart from its words: a journey made only of quotations,
// so it has no objects, anchors, scene, weather, achievements or variables of
// its own. Its drawings are small enough to travel inside the pack.

import { cssUrl } from '../../svg-address';
import { svgAtViewBoxSize, svgDataAddress } from '../svg-data';
import paperGrain from './inline/paper-grain.svg?raw';
import paperGrainDark from './inline/paper-grain-dark.svg?raw';
import quoteMask from './inline/quote-mask.svg?raw';
import { QUOTES_IDENTIDAD } from './identity';

// The background layer repeats its image at the image's own size, and a
// drawing with only a view box has none: it would be stretched over the whole
// page. So the grain tile is given the size of its view box.
const tile = (svg: string) => cssUrl(svgDataAddress(svgAtViewBoxSize(svg)));
const grain = tile(paperGrain);
const grainDark = tile(paperGrainDark);
const marks = cssUrl(svgDataAddress(quoteMask));

// The band of the active schedule is cut out of two large quotation marks.
const franja = {
  'franja-mask': marks,
  'franja-top': '10px',
  'franja-left': '10px',
  'franja-bottom': 'auto',
  'franja-width': '220px',
  'franja-height': '121px',
  'franja-z': '-1',
};

export const quotesBase = {
  formato: 1,
  id: QUOTES_IDENTIDAD.id,
  colores: QUOTES_IDENTIDAD.colores,
  paletaHorarios: ['#3f8f7a', '#c9832c', '#3a7ea6', '#c0584f', '#6b9c5d', '#a3548f', '#c9527a', '#8a8250'],
  css: {
    suave: '#eef0f8',
    borde: '#d9dcee',
    'fondo-app': '#f7f6fb',
    primario: '#6c63ac',
    inter: '#4f7f8c',
    'inter-suave': '#e8f1f2',
    'inter-texto': '#2f5b66',
    limpio: '#6c63ac',
    texto: '#232231',
    'texto-sec': '#6c6a7c',
    fondo: grain,
    'fondo-anim': 'none',
    'franja-idle': '#6c63ac',
    'toggle-on': '#6c63ac',
    ...franja,
    'franja-opacity': '0.16',
  },
  cssDark: {
    suave: '#1c1b27',
    borde: '#332f47',
    'fondo-app': '#15141d',
    primario: '#a89eea',
    inter: '#7fb8c4',
    'inter-suave': '#1c2b2e',
    'inter-texto': '#a9dbe3',
    limpio: '#a89eea',
    texto: '#eeeef4',
    'texto-sec': '#a29fb3',
    fondo: grainDark,
    'fondo-anim': 'none',
    'franja-idle': '#a89eea',
    'toggle-on': '#a89eea',
    ...franja,
    'franja-opacity': '0.22',
  },
};

// One language's words. Each journey node draws one position and uses it for
// both "{frase}" placeholders, so a node's name (the theme) and its text (the
// quotation) always come from the same entry. Beside each quotation stay
// where it comes from (the work and the place in it, cited alike in every
// language) and, for a translation made for this story, a note saying so.
export const OWN_TRANSLATION = 'translated for Nuvel from the original';
export type QuoteEntry = readonly [
  theme: string,
  quotation: string,
  author: string,
  source: string,
  translation?: typeof OWN_TRANSLATION,
];

export function quoteTexts(nombre: string, vocabulario: Record<string, string>, entries: readonly QuoteEntry[]) {
  return {
    nombre,
    vocabulario,
    gen: {
      nombre: { patrones: ['{frase}'], listas: { frase: entries.map(([theme]) => theme) } },
      relato: {
        patrones: ['{frase}'],
        listas: { frase: entries.map(([, quotation, author]) => `${quotation} — ${author}`) },
      },
    },
  };
}
