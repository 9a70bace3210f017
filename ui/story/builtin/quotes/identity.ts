// What the stories list shows of the quotes story, all it needs before the
// story is first shown: shared by the pack and its texts.

export const QUOTES_IDENTIDAD = {
  id: 'quotes',
  colores: { acento: '#6c63ac', acentoText: '#ffffff', acentoDefaultClaro: '#5a5570', acentoDefaultOscuro: '#8b84ad' },
  nombres: { en: 'Quotes', es: 'Frases', pt: 'Frases', fr: 'Citations', de: 'Zitate', ja: '名言', ko: '명언' },
} as const;
