// What the stories list shows of the mountain trail: shared by the pack and
// its texts.

export const MONTANA_IDENTIDAD = {
  id: 'montana',
  colores: { acento: '#2f9e44', acentoText: '#ffffff', acentoDefaultClaro: '#2f9e44', acentoDefaultOscuro: '#45614b' },
  nombres: {
    en: 'Mountain Trail',
    es: 'Sendero de Montaña',
    pt: 'Trilha na Montanha',
    fr: 'Sentier de montagne',
    de: 'Bergpfad',
    ja: '山の小道',
    ko: '산속 오솔길',
  },
} as const;
