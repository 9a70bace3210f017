// What the stories list shows of the zen garden, all it needs before the
// garden is first shown: shared by the pack and its texts.

export const JARDIN_IDENTIDAD = {
  id: 'jardin_zen',
  colores: { acento: '#5b8266', acentoText: '#ffffff' },
  nombres: {
    en: 'Zen Garden',
    es: 'Jardín Zen',
    pt: 'Jardim Zen',
    fr: 'Jardin zen',
    de: 'Zen-Garten',
    ja: '禅の庭',
    ko: '선의 정원',
  },
} as const;
