// The built-in stories are registered when the interface loads, and a pack
// that fails its checks there takes the whole interface down. Every built-in
// story is one row of the table below and passes the same checks: it
// compiles in every language, its languages agree on every id, its lists
// have their sizes, its words are interface words, its drawings exist, read
// as SVG and have their view boxes, and every style value reaches the page in
// both schemes. Story-specific checks follow the table.

import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { LANGUAGES } from '../../base/texts/catalogue';
import { uiTexts } from '../../base/texts/testing';
import { buildLogros, buildLogrosGrupos, ruleApplies, ruleHolds } from '../logros';
import { COUNTERS } from '../progress.svelte';
import type { GamificationState } from '../records';
import { compileTemaPack, isKeyframesOnly, type TemaCompilado } from '../pack';
import { artAddress } from '../style-values';
import { apareceHolds, dailyAzarPick, earnedObjectIds, walkViaje, type ViajeResultado } from '../journey';
import { chooseEvent, eventCandidates, sceneContext } from '../scene';
import { completePack, standIn } from '.';
import { jardinZen } from './jardin_zen';
import { montana } from './montana';
import { FORK_ANCHOR } from './montana/pack';
import { quotes } from './quotes';
import { OWN_TRANSLATION, type QuoteEntry } from './quotes/pack';
import type { BuiltinStory } from './types';
import { parseSvg, svgIds, svgRuleBreaks } from './svg-check';
import { cssUrl } from '../svg-address';
import { svgAtViewBoxSize, svgDataAddress } from './svg-data';

const page = vi.hoisted(() => ({ systemDark: false, props: new Map<string, string>(), keyframes: '' }));
vi.mock('../page-style', () => ({
  systemPrefersDark: () => page.systemDark,
  setDarkClass: () => {},
  setRootStyle: (name: string, value: string | null) =>
    value === null ? page.props.delete(name) : page.props.set(name, value),
  setKeyframes: (text: string) => (page.keyframes = text),
  onSchemeTriggers: () => {},
}));

type Source = Record<string, unknown>;
type Lang = (typeof LANGUAGES)[number];

interface GenSizes {
  nombre: Record<string, number>;
  relato: Record<string, number>;
}

interface BuiltinCase {
  story: BuiltinStory;
  pack: Source;
  // Languages whose texts are still to be written; until then the story
  // speaks English in them.
  faltan?: Lang[];
  nombre: Partial<Record<Lang, string>>;
  // Renamed interface words per language; `otros` for the languages not named.
  vocabulario: Partial<Record<Lang, number>> & { otros: number };
  // Renamed words that no interface text has.
  vocabularioSinInterfaz?: string[];
  // The generator's patterns and list sizes per language (none: no generator).
  gen?: Partial<Record<Lang, { patronesNombre: string[]; patronesRelato: string[] } & GenSizes>>;
  // Every drawing the story names, by its path below this folder, with its view box.
  arte: Record<string, string>;
  // The inline drawings' texts, as `import.meta.glob` gives them.
  inline: Record<string, string>;
}

const mountainSizes = (nombre: Record<string, number>) => ({
  nombre,
  relato: { apertura: 14, cierre: 10, momento: 10 },
});
const MONTANA_NOMBRE = { lugar: 10, adj: 10, cosa: 8 };
const MONTANA_RELATO = ['{apertura}. {cierre}.', '{momento}.'];
const spanishLike = (el: string, la: string) => [
  `${el} {lugarM} {adjM}`,
  `${la} {lugarF} {adjF}`,
  `${el} {lugarM} de {cosa}`,
  `${la} {lugarF} de {cosa}`,
];

const square = (n: number) => `0 0 ${n} ${n}`;
const MONTANA_ARTE: Record<string, string> = {
  ...Object.fromEntries(
    [
      'hiker-1',
      'hiker-2',
      'hiker-3',
      'hiker-idle',
      'hiker-sit',
      'hiker-1-bosque',
      'hiker-2-bosque',
      'hiker-3-bosque',
      'hiker-4-bosque',
      'hiker-idle-bosque',
      'hiker-sit-bosque',
      'hiker-1-cielo',
      'hiker-2-cielo',
      'hiker-3-cielo',
      'hiker-4-cielo',
      'hiker-idle-cielo',
      'hiker-sit-cielo',
    ].map((n) => [`montana/art/${n}.svg`, square(703)]),
  ),
  'montana/art/spring.svg': square(160),
  'montana/art/estrellas.svg': square(400),
  ...Object.fromEntries(
    [
      'band-0',
      'band-1',
      'band-2',
      'band-3',
      'band-0-noche',
      'band-1-noche',
      'band-2-noche',
      'band-3-noche',
      'rocky-slope',
      'rocky-trail',
      'rocky-trail-noche',
      'fork-trail',
      'fork-pines',
      'pines-tall',
    ].map((n) => [`montana/art/${n}.svg`, '0 0 1000 400']),
  ),
  'montana/art/pines-giant.svg': '0 0 160 280',
  'montana/art/path-creek.svg': '0 0 800 400',
  'montana/art/path-rocks.svg': '0 0 800 400',
  ...Object.fromEntries(
    (
      [
        ['bridge', 180],
        ['cabin', 180],
        ['grove', 180],
        ['creek', 200],
        ['rope', 180],
        ['tent', 160],
        ['lookout', 180],
        ['meadow', 180],
        ['tunnel', 200],
        ['boulders', 180],
        ['firstaid', 150],
        ['waterfall', 200],
        ['eagle', 180],
        ['summit', 220],
      ] as const
    ).map(([n, size]) => [`montana/art/prop-${n}.svg`, square(size)]),
  ),
  ...Object.fromEntries(
    [
      'nav-inicio',
      'nav-tareas',
      'nav-eventos',
      'nav-cronica',
      'nav-ajustes',
      'energia-alta',
      'energia-media',
      'energia-baja',
      'obj-whistle',
      'obj-walkingstick',
      'obj-sleepingbag',
      'ancla-signpost',
      'ancla-signpost-dark',
      'ancla-pine',
      'ancla-boulder',
      'ancla-bridge',
      'ancla-cabin',
      'ancla-tent',
      'gen-cairn',
      'gen-meadow',
    ].map((n) => [`montana/inline/${n}.svg`, square(64)]),
  ),
  ...Object.fromEntries(
    ['bird', 'butterfly', 'eagle', 'bat', 'owl', 'sol', 'luna', 'fogata'].map((n) => [
      `montana/art/${n}.svg`,
      square(64),
    ]),
  ),
  'montana/art/moth.svg': square(48),
  'montana/art/deer.svg': '0 0 72 64',
  'montana/art/fogata-halo.svg': square(200),
  'montana/art/fork-sign.svg': square(100),
  'montana/art/mud-puddle.svg': '0 0 160 60',
  'montana/art/mud-splash.svg': '0 0 160 60',
  'montana/inline/franja-mask.svg': '0 0 600 400',
};

const gardenSizes = (nombre: Record<string, number>) => ({ nombre, relato: { apertura: 20, cierre: 14, momento: 14 } });
const GARDEN_RELATO = ['{apertura}. {cierre}.', '{momento}.'];
const JARDIN_ARTE: Record<string, string> = {
  'jardin_zen/art/iso_base_jardin.svg': '0 0 1280 880',
  'jardin_zen/art/iso_base_jardin-dark.svg': '0 0 1280 880',
  'jardin_zen/art/iso_puente.svg': '0 0 360 240',
  'jardin_zen/art/iso_puente-dark.svg': '0 0 360 240',
  'jardin_zen/art/iso_hoja.svg': '0 0 237 146',
  'jardin_zen/art/iso_hoja-dark.svg': '0 0 237 146',
  'jardin_zen/art/iso_bambu.svg': square(400),
  'jardin_zen/art/iso_bambu-dark.svg': square(400),
  'jardin_zen/art/iso_buda.svg': square(128),
  'jardin_zen/art/iso_buda-dark.svg': square(128),
  'jardin_zen/art/jizo.svg': square(128),
  'jardin_zen/art/jizo-dark.svg': square(128),
  'jardin_zen/art/bamboo_bg.svg': '0 0 231 107',
  'jardin_zen/inline/torii.svg': '0 0 320 360',
  'jardin_zen/inline/piedra-musgo.svg': '0 0 45 60',
  'jardin_zen/inline/estanque.svg': '0 0 480 320',
  'jardin_zen/inline/koi.svg': '0 0 180 120',
  'jardin_zen/inline/bonsai-maceta.svg': square(55),
  'jardin_zen/inline/farol.svg': '0 0 30 65',
  'jardin_zen/inline/farol-dark.svg': '0 0 30 65',
  'jardin_zen/inline/arce.svg': '0 0 69 107',
  'jardin_zen/inline/loto-pieza.svg': square(100),
  ...Object.fromEntries(
    ['nav-inicio', 'nav-tareas', 'nav-eventos', 'nav-cronica'].map((n) => [`jardin_zen/inline/${n}.svg`, square(24)]),
  ),
  ...Object.fromEntries(
    ['energia-baja', 'energia-media', 'energia-alta'].map((n) => [`jardin_zen/inline/${n}.svg`, square(16)]),
  ),
  ...Object.fromEntries(
    [
      'niebla',
      'obj-piedra',
      'obj-bambu',
      'obj-farol',
      'obj-hoja',
      'obj-bonsai',
      'obj-puente',
      'obj-estanque',
      'obj-puerta',
    ].map((n) => [`jardin_zen/inline/${n}.svg`, square(48)]),
  ),
  ...Object.fromEntries(
    [
      'pajaro1',
      'pajaro2',
      'mariposa',
      'mariposa-dark',
      'hoja-arce',
      'hoja-arce-dark',
      'sakura',
      'sakura-dark',
      'grulla',
      'grulla-dark',
    ].map((n) => [`jardin_zen/inline/${n}.svg`, square(100)]),
  ),
  'jardin_zen/inline/hojas-tile.svg': square(220),
  'jardin_zen/inline/hojas-tile-dark.svg': square(220),
  'jardin_zen/inline/ondas.svg': '0 0 120 18',
  'jardin_zen/inline/ondas-dark.svg': '0 0 120 18',
  'jardin_zen/inline/farol-mask.svg': '0 0 100 150',
};

const BUILTIN: Record<string, BuiltinCase> = {
  jardin_zen: {
    story: jardinZen,
    pack: await completePack(jardinZen),
    nombre: { en: 'Zen Garden', es: 'Jardín Zen' },
    vocabulario: { otros: 282 },
    gen: {
      en: {
        patronesNombre: ['The {adj} {lugar}', 'The {lugar} of {cosa}'],
        patronesRelato: GARDEN_RELATO,
        ...gardenSizes({ lugar: 17, adj: 11, cosa: 13 }),
      },
      es: {
        patronesNombre: spanishLike('El', 'La'),
        patronesRelato: GARDEN_RELATO,
        ...gardenSizes({ lugarM: 13, lugarF: 13, adjM: 11, adjF: 11, cosa: 13 }),
      },
      pt: {
        patronesNombre: spanishLike('O', 'A').slice(0, 3),
        patronesRelato: GARDEN_RELATO,
        ...gardenSizes({ lugarM: 12, lugarF: 11, adjM: 10, adjF: 10, cosa: 11 }),
      },
      fr: {
        patronesNombre: spanishLike('Le', 'La').slice(0, 3),
        patronesRelato: GARDEN_RELATO,
        ...gardenSizes({ lugarM: 11, lugarF: 10, adjM: 10, adjF: 10, cosa: 10 }),
      },
      de: {
        patronesNombre: ['Der {adj} {lugar}', 'Der {lugar} von {cosa}'],
        patronesRelato: GARDEN_RELATO,
        ...gardenSizes({ lugar: 12, adj: 9, cosa: 10 }),
      },
      ja: {
        patronesNombre: ['{adj}{lugar}', '{cosa}の{lugar}'],
        patronesRelato: ['{apertura}。{cierre}。', '{momento}。'],
        ...gardenSizes({ lugar: 12, adj: 9, cosa: 12 }),
      },
      ko: {
        patronesNombre: ['{adj} {lugar}', '{cosa}의 {lugar}'],
        patronesRelato: GARDEN_RELATO,
        ...gardenSizes({ lugar: 12, adj: 9, cosa: 12 }),
      },
    },
    arte: JARDIN_ARTE,
    inline: import.meta.glob('./jardin_zen/inline/*.svg', { query: '?raw', import: 'default', eager: true }),
  },
  montana: {
    story: montana,
    pack: await completePack(montana),
    nombre: { en: 'Mountain Trail', es: 'Sendero de Montaña' },
    vocabulario: { en: 28, otros: 21 },
    vocabularioSinInterfaz: ['terminar', 'completar'],
    gen: {
      en: {
        patronesNombre: ['The {adj} {lugar}', 'The {lugar} of {cosa}'],
        patronesRelato: MONTANA_RELATO,
        ...mountainSizes(MONTANA_NOMBRE),
      },
      es: {
        patronesNombre: spanishLike('El', 'La'),
        patronesRelato: MONTANA_RELATO,
        ...mountainSizes({ lugarM: 7, lugarF: 6, adjM: 10, adjF: 10, cosa: 8 }),
      },
      pt: {
        patronesNombre: spanishLike('O', 'A'),
        patronesRelato: MONTANA_RELATO,
        ...mountainSizes({ lugarM: 7, lugarF: 6, adjM: 10, adjF: 10, cosa: 8 }),
      },
      fr: {
        patronesNombre: spanishLike('Le', 'La'),
        patronesRelato: MONTANA_RELATO,
        ...mountainSizes({ lugarM: 5, lugarF: 5, adjM: 5, adjF: 5, cosa: 8 }),
      },
      de: {
        patronesNombre: ['{adj} {lugar}', '{lugar} der {cosa}'],
        patronesRelato: MONTANA_RELATO,
        ...mountainSizes(MONTANA_NOMBRE),
      },
      ja: {
        patronesNombre: ['{adj}{lugar}', '{cosa}の{lugar}'],
        patronesRelato: ['{apertura}。{cierre}。', '{momento}。'],
        ...mountainSizes(MONTANA_NOMBRE),
      },
      ko: {
        patronesNombre: ['{adj} {lugar}', '{cosa}의 {lugar}'],
        patronesRelato: MONTANA_RELATO,
        ...mountainSizes(MONTANA_NOMBRE),
      },
    },
    arte: MONTANA_ARTE,
    inline: import.meta.glob('./montana/inline/*.svg', { query: '?raw', import: 'default', eager: true }),
  },
  quotes: {
    story: quotes,
    pack: await completePack(quotes),
    nombre: { en: 'Quotes', es: 'Frases' },
    vocabulario: { otros: 8 },
    gen: Object.fromEntries(
      LANGUAGES.map((lang) => [
        lang,
        { patronesNombre: ['{frase}'], patronesRelato: ['{frase}'], nombre: { frase: 50 }, relato: { frase: 50 } },
      ]),
    ),
    arte: {
      'quotes/inline/paper-grain.svg': square(48),
      'quotes/inline/paper-grain-dark.svg': square(48),
      'quotes/inline/quote-mask.svg': '0 0 200 110',
    },
    inline: import.meta.glob('./quotes/inline/*.svg', { query: '?raw', import: 'default', eager: true }),
  },
};

// --- How each story is dressed, as written for it ---

// A drawing of a story: a file among the interface files, or a small one
// carried inline, as it is or sized to its view box (a background tile).
type Drawing = { file: string } | { inline: string; tile?: true };
// A style value: a text, a drawing inside url(), or null where the story sets none.
type StyleWant = string | Drawing | null;

const STORY_COLUMN: Record<string, number> = { jardin_zen: 0, montana: 1, quotes: 2 };
const ripple: [Drawing, Drawing] = [
  { inline: 'jardin_zen/inline/ondas.svg', tile: true },
  { inline: 'jardin_zen/inline/ondas-dark.svg', tile: true },
];
const grain: [Drawing, Drawing] = [
  { inline: 'quotes/inline/paper-grain.svg', tile: true },
  { inline: 'quotes/inline/paper-grain-dark.svg', tile: true },
];
const bamboo: Drawing = { file: 'jardin_zen/art/bamboo_bg.svg' };
const lantern: Drawing = { inline: 'jardin_zen/inline/farol-mask.svg' };
const fade: Drawing = { inline: 'montana/inline/franja-mask.svg' };
const marks: Drawing = { inline: 'quotes/inline/quote-mask.svg' };
const sky = [
  'linear-gradient(180deg, transparent 0%, transparent 10%, #74c0fc 30%, #74c0fc 100%)',
  'linear-gradient(180deg, transparent 0%, transparent 10%, #15092b 30%, #05020c 55%, #020106 100%)',
];
const none = [null, null] as const;
const both = (v: StyleWant) => [v, v] as const;

// Key, then the garden's light and dark values, the trail's and the quotes'.
const STYLE_ROWS: [string, ...StyleWant[]][] = [
  ['suave', '#eef3ea', '#1f2b23', '#eef7ec', '#0e1711', '#eef0f8', '#1c1b27'],
  ['borde', '#cddcc9', '#375041', '#c8e6c0', '#16281c', '#d9dcee', '#332f47'],
  ['fondo-app', '#f4efdf', '#141a15', '#f4f9ee', '#070b09', '#f7f6fb', '#15141d'],
  ['primario', '#c98a4b', '#d99a5e', '#2f9e44', '#51cf66', '#6c63ac', '#a89eea'],
  ['inter', '#3f7d6b', '#5fa792', '#3f9142', '#5fb86a', '#4f7f8c', '#7fb8c4'],
  ['inter-suave', '#e6f2ee', '#16302a', '#e6f4e6', '#16302a', '#e8f1f2', '#1c2b2e'],
  ['inter-texto', '#245b4c', '#8fd6c0', '#276b2e', '#8fd6a0', '#2f5b66', '#a9dbe3'],
  ['limpio', '#5b8266', '#5fa792', '#2f9e44', '#51cf66', '#6c63ac', '#a89eea'],
  ['texto', '#1a1a1a', '#f0f0ee', '#1a1a1a', '#f0f0ee', '#232231', '#eeeef4'],
  ['texto-sec', '#6b6558', '#9aa89e', '#5c6b58', '#9aa89e', '#6c6a7c', '#a29fb3'],
  ['fondo', ...ripple, ...sky, ...grain],
  ['fondo-anim', ...none, 'none', 'none', 'none', 'none'],
  ['franja-idle', '#5b8266', '#d99a5e', '#2f9e44', '#51cf66', '#6c63ac', '#a89eea'],
  ['toggle-on', '#5b8266', '#5fa792', '#2f9e44', '#51cf66', '#6c63ac', '#a89eea'],
  ['franja-mask', ...both(bamboo), ...both(fade), ...both(marks)],
  ['franja-top', '6px', '6px', '0px', '0px', '10px', '10px'],
  ['franja-left', '8px', '8px', '0px', '0px', '10px', '10px'],
  ['franja-bottom', ...both('auto'), ...both('auto'), ...both('auto')],
  ['franja-width', '304px', '304px', '100%', '100%', '220px', '220px'],
  ['franja-height', '200px', '200px', '140px', '130px', '121px', '121px'],
  ['franja-z', ...both('-1'), ...both('-1'), ...both('-1')],
  ['franja-opacity', '0.35', '0.4', '0.85', '0.35', '0.16', '0.22'],
  ['llama-idle', '#b08968', '#e0c9a6', ...none, ...none],
  ['llama-mask', ...both(lantern), ...none, ...none],
  ['llama-width', ...both('200px'), ...none, ...none],
  ['llama-height', ...both('300px'), ...none, ...none],
  ['llama-opacity', '0.16', '0.18', ...none, ...none],
  ['llama-anim', ...both('farol_brillo'), ...none, ...none],
  ['llama-duracion', ...both('3.6s'), ...none, ...none],
  ['composer-color', ...none, '#3baf4a', '#0f2d15', ...none],
  ['composer-fade', ...none, '0%', '0%', ...none],
  ['composer-color-otras', ...none, '#74c0fc', '#020106', ...none],
  ['composer-fade-otras', ...none, '0%', '0%', ...none],
];

const navIcons = (story: string, screens: string[]) =>
  Object.fromEntries(screens.map((s) => [s, { inline: `${story}/inline/nav-${s}.svg` }]));
const energyIcons = (story: string, levels: string[]) =>
  Object.fromEntries(levels.map((l) => [l, { inline: `${story}/inline/energia-${l}.svg` }]));

interface Look {
  colores: Record<string, string>;
  iconos?: Record<string, Drawing>;
  energia?: Record<string, Drawing>;
  viaje?: Record<string, Drawing>;
  paleta?: unknown[];
  // The scene's visitors in order, each with its weight in the draw.
  pesos: [string, number][];
}

const LOOK: Record<string, Look> = {
  jardin_zen: {
    colores: { acento: '#5b8266', acentoText: '#ffffff' },
    iconos: navIcons('jardin_zen', ['inicio', 'tareas', 'eventos', 'cronica']),
    energia: energyIcons('jardin_zen', ['baja', 'media', 'alta']),
    viaje: { aqui: { file: 'jardin_zen/art/jizo.svg' }, niebla: { inline: 'jardin_zen/inline/niebla.svg' } },
    paleta: [
      {
        color: '#3b5bdb',
        css: { primario: '#3b5bdb', inter: '#4a6fa5' },
        cssDark: { primario: '#5c7cfa', inter: '#7096d1' },
      },
      ...['#a6337a', '#b23a48', '#4a6fa5', '#7d5ba6', '#0f766e', '#d97742', '#c9a227', '#b33f62'],
    ],
    pesos: ['pajaro1', 'pajaro2', 'mariposa', 'hoja_arce_vuelo', 'sakura_vuelo', 'grulla_papel_vuelo'].map((e) => [
      e,
      1,
    ]),
  },
  montana: {
    colores: {
      acento: '#2f9e44',
      acentoText: '#ffffff',
      acentoDefaultClaro: '#2f9e44',
      acentoDefaultOscuro: '#45614b',
    },
    iconos: navIcons('montana', ['inicio', 'tareas', 'eventos', 'cronica', 'ajustes']),
    energia: energyIcons('montana', ['alta', 'media', 'baja']),
    pesos: [
      ['bird', 2],
      ['butterfly', 1],
      ['eagle', 1],
      ['bat', 2],
      ['moth', 1],
      ['owl', 1],
      ['deer', 1],
    ],
  },
  quotes: {
    colores: {
      acento: '#6c63ac',
      acentoText: '#ffffff',
      acentoDefaultClaro: '#5a5570',
      acentoDefaultOscuro: '#8b84ad',
    },
    paleta: ['#3f8f7a', '#c9832c', '#3a7ea6', '#c0584f', '#6b9c5d', '#a3548f', '#c9527a', '#8a8250'],
    pesos: [],
  },
};

function drawingAddress(c: BuiltinCase, d: Drawing): string {
  if ('file' in d) return SERVED_FROM + d.file;
  const svg = c.inline['./' + d.inline];
  if (svg === undefined) throw new Error(`no inline drawing ${d.inline}`);
  return svgDataAddress(d.tile ? svgAtViewBoxSize(svg) : svg);
}

const styleValue = (c: BuiltinCase, v: Exclude<StyleWant, null>) =>
  typeof v === 'string' ? v : cssUrl(drawingAddress(c, v));

// --- Helpers ---

const HERE = fileURLToPath(new URL('.', import.meta.url));
// Where the interface serves this folder's files from while testing.
const SERVED_FROM = '/story/builtin/';

const record = (v: unknown): Source => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Source) : {});
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const conditions = (v: unknown): Source[] => (Array.isArray(v) ? v : v ? [v] : []).map(record);
const placeholders = (text: string) => [...text.matchAll(/\{([a-zA-Z_]+)\}/g)].map((m) => m[1]).sort();
const texts = (c: BuiltinCase, lang: string) => record(record(c.pack.textos)[lang]);
const written = (c: BuiltinCase) => LANGUAGES.filter((lang) => !c.faltan?.includes(lang));

function compiled(c: BuiltinCase, lang: string): TemaCompilado {
  const result = compileTemaPack(c.pack, lang);
  if (!result.ok) throw new Error(result.error);
  return result.pack;
}

// Every image reference a compiled pack carries: the plain addresses anywhere
// in it, and those inside url() of its style values.
function artReferences(pack: TemaCompilado): { ref: string; where: string; inStyle: boolean }[] {
  const found: { ref: string; where: string; inStyle: boolean }[] = [];
  const walk = (v: unknown, where: string) => {
    if (typeof v === 'string') {
      if (/^(data:|\/)/.test(v)) found.push({ ref: v, where, inStyle: false });
      for (const m of v.matchAll(/url\("([^"]*)"\)/g)) found.push({ ref: m[1], where, inStyle: true });
    } else if (Array.isArray(v)) v.forEach((x, i) => walk(x, `${where}[${i}]`));
    else if (v && typeof v === 'object') for (const [k, x] of Object.entries(v)) walk(x, `${where}.${k}`);
  };
  walk(pack, pack.id);
  return found;
}

// --- The shared checks ---

describe.each(Object.entries(BUILTIN))('built-in story %s', (id, c) => {
  const byLang = Object.fromEntries(LANGUAGES.map((lang) => [lang, compiled(c, lang)])) as Record<Lang, TemaCompilado>;
  const en = byLang.en;
  const languages = written(c);

  it('compiles in every interface language with that language’s own texts, and lists them in order', () => {
    expect(Object.keys(record(c.pack.textos))).toEqual(languages);
    for (const lang of LANGUAGES) {
      expect(byLang[lang].id).toBe(id);
      expect(byLang[lang].idiomaTextos).toBe(languages.includes(lang) ? lang : 'en');
      expect(byLang[lang].nombre).not.toBe('');
    }
    for (const [lang, nombre] of Object.entries(c.nombre)) {
      if (languages.includes(lang as Lang)) expect(byLang[lang as Lang].nombre).toBe(nombre);
    }
  });

  it('shows in the stories list, before it is first shown, what it shows once whole', () => {
    for (const lang of LANGUAGES) {
      const result = compileTemaPack(standIn(c.story), lang);
      expect(result.ok, lang).toBe(true);
      const shown = (p: TemaCompilado) => [p.id, p.nombre, p.colores, p.idiomaTextos];
      if (result.ok) expect(shown(result.pack), lang).toEqual(shown(byLang[lang]));
    }
    expect(Object.keys(standIn(c.story).textos)).toEqual(Object.keys(record(c.pack.textos)));
  });

  it('names the same objects, achievements, anchors, paths and variables in every language', () => {
    const objetos = list(c.pack.objetos).map((o) => record(o).id);
    const logros = Object.keys(record(c.pack.logros));
    const anclas = list(c.pack.anclas).map(record);
    const variables = list(c.pack.variables).map(record);
    for (const lang of languages) {
      const t = texts(c, lang);
      const where = `${id} ${lang}`;
      expect(Object.keys(record(t.objetos)).sort(), where).toEqual([...objetos].sort());
      expect(Object.keys(record(t.logros)).sort(), where).toEqual([...logros].sort());
      expect(Object.keys(record(t.variables)).sort(), where).toEqual(variables.map((v) => v.id).sort());
      for (const v of variables) {
        const opciones = list(v.opciones).map((o) => record(o).id);
        expect(Object.keys(record(record(record(t.variables)[v.id as string]).opciones)).sort(), where).toEqual(
          opciones.sort(),
        );
      }
      const textAnclas = list(t.anclas).map(record);
      expect(textAnclas.length, where).toBe(anclas.length);
      anclas.forEach((a, i) => {
        const paths = list(a.bifurca).map(record);
        const textPaths = list(textAnclas[i].bifurca).map(record);
        expect(textPaths.length, `${where} anchor ${i}`).toBe(paths.length);
        paths.forEach((p, k) =>
          expect(list(textPaths[k].anclas).length, `${where} anchor ${i} path ${p.id}`).toBe(list(p.anclas).length),
        );
      });
      // Nothing falls back to an id or a numbered chapter.
      const pack = byLang[lang];
      for (const o of pack.objetos) expect(o.nombre, where).not.toBe(o.id);
      for (const [logro, l] of Object.entries(pack.logros)) expect(l.label, where).not.toBe(logro);
      for (const a of pack.viaje) {
        expect(a.nombre && a.relato, `${where} anchor ${a.nodo}`).toBeTruthy();
        for (const p of a.bifurca ?? []) {
          expect(p.nombre !== p.id && p.descripcion, `${where} path ${p.id}`).toBeTruthy();
          for (const pa of p.anclas)
            expect(pa.nombre && pa.relato && !pa.nombre.startsWith('Capítulo'), `${where} path ${p.id}`).toBeTruthy();
        }
      }
      for (const v of pack.variables) {
        expect(v.nombre !== v.id && v.desc, where).toBeTruthy();
        for (const o of v.opciones) expect(o.nombre, where).not.toBe(o.id);
      }
    }
  });

  it('renames only interface words, keeping their placeholders and their kind', () => {
    const keys = (lang: Lang) => Object.keys(record(texts(c, lang).vocabulario));
    const outside = c.vocabularioSinInterfaz ?? [];
    // The exceptions are real: the moment the interface gains such a word, it leaves the list.
    for (const key of outside) expect(Object.hasOwn(uiTexts.en, key), key).toBe(false);
    for (const lang of languages) {
      const vocabulario = record(texts(c, lang).vocabulario);
      expect(keys(lang).length, lang).toBe(c.vocabulario[lang] ?? c.vocabulario.otros);
      expect(
        keys(lang).filter((k) => !Object.hasOwn(uiTexts.en, k) && !outside.includes(k)),
        lang,
      ).toEqual([]);
      for (const [key, value] of Object.entries(vocabulario)) {
        const own = uiTexts[lang][key];
        if (own === undefined) continue;
        const where = `${lang} ${key}`;
        expect(Array.isArray(value), where).toBe(Array.isArray(own));
        const allowed = new Set((Array.isArray(own) ? own : [own]).flatMap((t) => placeholders(t as string)));
        for (const v of Array.isArray(value) ? value : [value]) {
          expect(typeof v === 'string' && v !== '', where).toBe(true);
          expect(
            placeholders(v as string).filter((p) => !allowed.has(p)),
            where,
          ).toEqual([]);
          // A text keeps every placeholder but the names a heading may leave out rather than repeat.
          if (!Array.isArray(own)) {
            const kept = placeholders(v as string);
            expect(
              placeholders(own as string).filter((p) => !kept.includes(p) && p !== 'nombre' && p !== 'viaje'),
              where,
            ).toEqual([]);
          }
        }
      }
      // Every other language renames the words English does, bar English's own extras.
      expect(
        keys(lang).filter((k) => !keys('en').includes(k)),
        lang,
      ).toEqual([]);
    }
  });

  it.runIf(c.gen)('gives every language its generator patterns and list sizes', () => {
    for (const lang of languages) {
      const want = c.gen![lang]!;
      expect(want, lang).toBeDefined();
      const gen = record(texts(c, lang).gen);
      const part = (name: 'nombre' | 'relato') => record(gen[name]);
      const sizes = (name: 'nombre' | 'relato') =>
        Object.fromEntries(Object.entries(record(part(name).listas)).map(([k, v]) => [k, list(v).length]));
      expect(part('nombre').patrones, lang).toEqual(want.patronesNombre);
      expect(part('relato').patrones, lang).toEqual(want.patronesRelato);
      expect(sizes('nombre'), lang).toEqual(want.nombre);
      expect(sizes('relato'), lang).toEqual(want.relato);
      // Every placeholder has its list, and every entry is a word or more.
      const names = [...list(part('nombre').patrones), ...list(part('relato').patrones)].flatMap((p) =>
        placeholders(p as string),
      );
      for (const name of names)
        expect(Object.hasOwn(want.nombre, name) || Object.hasOwn(want.relato, name), `${lang} {${name}}`).toBe(true);
      for (const entries of [
        ...Object.values(record(part('nombre').listas)),
        ...Object.values(record(part('relato').listas)),
      ]) {
        for (const e of list(entries))
          expect(typeof e === 'string' && e.trim() === e && e !== '', `${lang} ${String(e)}`).toBe(true);
      }
      expect(new Set(list(gen.arte)), lang).toEqual(new Set(list(record(texts(c, 'en').gen).arte)));
    }
  });

  describe('its drawings', () => {
    const references = artReferences(en);
    // An inline drawing travels as it is, or sized to its view box as a tile.
    const inlineByAddress = new Map(
      Object.entries(c.inline).flatMap(([path, svg]) => {
        const name = path.replace(/^\.\//, '');
        return [svgDataAddress(svg), svgDataAddress(svgAtViewBoxSize(svg))].map((address) => [address, name] as const);
      }),
    );
    // A file may be named with a view of it after "#".
    const fileOf = (ref: string) =>
      ref.startsWith(SERVED_FROM) ? ref.slice(SERVED_FROM.length).split('#')[0] : undefined;
    const nameOf = (ref: string) => (ref.startsWith('data:') ? inlineByAddress.get(ref) : fileOf(ref));

    it('are all named in the list, files by address and small ones inline, and the page takes each', () => {
      expect(references.length).toBeGreaterThan(0);
      for (const { ref, where, inStyle } of references) {
        const name = nameOf(ref);
        expect(name && Object.hasOwn(c.arte, name), `${where}: ${ref.slice(0, 60)}`).toBe(true);
        expect(name!.includes('/art/'), `${where}: files stay files`).toBe(ref.startsWith('/'));
        if (!inStyle) expect(artAddress(ref, en), where).toBe(ref);
      }
      const named = new Set(references.map((r) => nameOf(r.ref)));
      expect(Object.keys(c.arte).filter((name) => !named.has(name))).toEqual([]);
    });

    it.each(Object.entries(c.arte))(
      '%s reads as SVG with the view box %s and keeps the drawing rules',
      (name, viewBox) => {
        const path = HERE + name;
        expect(existsSync(path), name).toBe(true);
        const source = readFileSync(path, 'utf8');
        const root = parseSvg(source);
        expect(root.attrs.viewBox).toBe(viewBox);
        expect(svgRuleBreaks(root, source)).toEqual([]);
      },
    );

    // A view of a file ("#svgView(viewBox(x,y,w,h))") frames a part of the drawing.
    it('frame every view of a file inside the drawing', () => {
      for (const { ref, where } of references) {
        const view = /#svgView\(viewBox\(([\d.]+),([\d.]+),([\d.]+),([\d.]+)\)\)$/.exec(ref);
        if (ref.includes('#')) expect(view, where).not.toBeNull();
        if (!view) continue;
        const [x, y, w, h] = view.slice(1).map(Number);
        const [, , width, height] = c.arte[fileOf(ref)!].split(' ').map(Number);
        expect(w > 0 && h > 0 && x + w <= width && y + h <= height, `${where}: ${ref}`).toBe(true);
      }
    });

    it('never share an id between two inline drawings', () => {
      const seen = new Map<string, string>();
      for (const [path, svg] of Object.entries(c.inline)) {
        for (const svgId of svgIds(parseSvg(svg))) {
          expect(seen.get(svgId), `${svgId} in ${path}`).toBeUndefined();
          seen.set(svgId, path);
        }
      }
    });
  });

  describe('its style', () => {
    let engine: typeof import('../engine.svelte');
    beforeAll(async () => {
      engine = await import('../engine.svelte');
    });
    const want = LOOK[id];

    it.each([
      ['light', false, 0],
      ['dark', true, 1],
    ] as const)('puts its %s style map on the page as written for it, and nothing else', (_, dark, scheme) => {
      page.systemDark = dark;
      page.props.clear();
      engine.applyTema(engine.registerTemaPack(c.pack));
      const expected = Object.fromEntries(
        STYLE_ROWS.flatMap(([key, ...values]) => {
          const v = values[STORY_COLUMN[id] * 2 + scheme];
          return v === null ? [] : [['--tema-' + key, styleValue(c, v)]];
        }),
      );
      const onPage = Object.fromEntries([...page.props].filter(([k]) => !/^--tema-acento(-text)?$/.test(k)));
      expect(onPage).toEqual(expected);
      expect(page.props.get('--tema-acento')).toBe(want.colores.acento);
      expect(page.props.get('--tema-acento-text')).toBe(want.colores.acentoText);
      expect(page.keyframes).toBe(c.pack.animaciones ?? '');
      if (c.pack.animaciones !== undefined) expect(isKeyframesOnly(c.pack.animaciones as string)).toBe(true);
    });

    it('has the colours, icons, schedule palette and visitors’ weights written for it', () => {
      const drawings = (map: Record<string, Drawing> | undefined) =>
        map && Object.fromEntries(Object.entries(map).map(([k, d]) => [k, drawingAddress(c, d)]));
      expect(en.colores).toEqual(want.colores);
      expect(en.iconos).toEqual(drawings(want.iconos));
      expect(Object.keys(en.iconos ?? {})).toEqual(Object.keys(want.iconos ?? {}));
      expect(en.energiaIconos).toEqual(drawings(want.energia));
      expect(en.viajeIconos).toEqual(drawings(want.viaje));
      expect(en.paletaHorarios).toEqual(want.paleta);
      const eventos = list(record(en.escena).eventos).map(record);
      expect(eventos.map((e) => [e.id, e.peso])).toEqual(want.pesos);
    });
  });

  it('refers only to its own parts', () => {
    const escena = record(c.pack.escena);
    const piezas = list(escena.piezas).map(record);
    const personajes = list(escena.personajes).map(record);
    const eventos = list(escena.eventos).map(record);
    const variables = new Map(
      list(c.pack.variables).map((v) => [record(v).id, list(record(v).opciones).map((o) => record(o).id)]),
    );
    const caminos = new Set(list(c.pack.anclas).flatMap((a) => list(record(a).bifurca).map((p) => record(p).id)));
    const keyframes = new Set(
      [...String(c.pack.animaciones ?? '').matchAll(/@keyframes\s+([\w-]+)/g)].map((m) => m[1]),
    );
    const unique = (ids: unknown[]) => expect(new Set(ids).size, ids.join(' ')).toBe(ids.length);
    [list(c.pack.objetos), piezas, personajes, eventos, list(c.pack.clima)].forEach((items) =>
      unique(items.map((i) => record(i).id)),
    );
    for (const p of personajes) {
      const opciones = variables.get(p.variable);
      expect(opciones, String(p.id)).toBeDefined();
      for (const frames of [p.arte, p.arteIdle, ...list(p.reaccionColision).map((r) => record(r).arte)].filter(
        Boolean,
      )) {
        expect(Object.keys(record(frames)).sort(), String(p.id)).toEqual([...opciones!].sort());
      }
      for (const r of list(p.reaccionColision)) {
        expect(record(piezas.find((pz) => pz.id === record(r).piezaId)).obstaculoVivo, String(p.id)).toBeDefined();
      }
    }
    for (const e of eventos)
      if (e.animacion !== undefined) expect(keyframes.has(e.animacion as string), String(e.id)).toBe(true);
    // A style value that names an animation names one of its keyframes.
    for (const scheme of ['css', 'cssDark'])
      for (const [key, value] of Object.entries(record(c.pack[scheme])))
        if (key.endsWith('-anim') && value !== 'none')
          expect(keyframes.has(value as string), `${scheme} ${key}`).toBe(true);
    // An object waits for an achievement the story can unlock: its own or a shared one.
    const catalogue = buildLogros(id, compiled(c, 'en'));
    const objetos = new Set(list(c.pack.objetos).map((o) => record(o).id));
    // The most anchors a walker reaches: the spine's and the longest path's at each fork.
    const reachable = list(c.pack.anclas).reduce<number>(
      (n, a) => n + 1 + Math.max(0, ...list(record(a).bifurca).map((p) => list(record(p).anclas).length)),
      0,
    );
    const all = [...piezas, ...personajes, ...eventos, ...list(c.pack.clima).map(record)];
    for (const item of all) {
      for (const cond of conditions(item.aparece)) {
        const where = `${String(item.id)} ${String(cond.por)} ${String(cond.id ?? cond.n)}`;
        if (cond.por === 'camino') expect(caminos.has(cond.id), where).toBe(true);
        if (cond.por === 'variable') expect(variables.get(cond.id), where).toContain(cond.valor);
        if (cond.por === 'objeto') expect(objetos.has(cond.id), where).toBe(true);
        if (cond.por === 'logro') expect(catalogue.has(cond.id as string), where).toBe(true);
        // Something shown from the n-th anchor on, or up to one, shows on the way.
        if (cond.por === 'nodo') {
          const { n, hasta = n } = cond as { n: number; hasta?: number };
          expect(n <= reachable && hasta >= n, where).toBe(true);
        }
      }
    }
    for (const o of list(c.pack.objetos)) {
      for (const cond of conditions(record(o).otorga))
        if (cond.por === 'logro') expect(catalogue.has(cond.id as string), String(cond.id)).toBe(true);
    }
    // A click rule names something that flies in the scene.
    const clicked = (regla: unknown, eventId: unknown) =>
      ruleHolds(regla, {
        kind: 'click_evento',
        detail: { eventId: eventId as string },
        state: null,
        storyCounter: () => 0,
        today: '',
      });
    for (const [logro, l] of Object.entries(record(c.pack.logros))) {
      const regla = record(l).regla;
      if (record(regla).tipo === 'click_evento')
        expect(
          eventos.some((e) => clicked(regla, e.id)),
          logro,
        ).toBe(true);
    }
  });

  it('shows every object by a drawing or by an emoji', () => {
    for (const o of en.objetos) expect(!!o.arte !== !!o.icono, o.id).toBe(true);
  });

  // The achievements screen lists a story's achievements in its groups, and
  // the engine unlocks each by its rule.
  it('gives every achievement a group the achievements screen has and a rule the engine tests', () => {
    const catalogue = buildLogros(id, en);
    const grupos = buildLogrosGrupos(id, en);
    // An achievement of no known group would get a group of its own.
    expect(grupos.length).toBe(buildLogrosGrupos(id, null).length);
    const counters = Object.fromEntries(COUNTERS.map((name) => [name, 1e9])) as unknown as GamificationState;
    for (const [logro, def] of Object.entries(en.logros)) {
      // A story's achievement keeps its own id, over any built-in entry.
      expect(catalogue.get(logro), logro).toEqual({ icon: def.icon, label: def.label, regla: def.regla });
      expect(
        grupos.flat().filter((g) => g === logro),
        logro,
      ).toHaveLength(1);
      const regla = record(def.regla);
      if (regla.tipo === 'contador_historia') {
        // Its counter is one the gamification state keeps.
        const ctx = { kind: 'task', state: counters, storyCounter: (v: number) => v, today: '' };
        expect(ruleHolds(regla, ctx), logro).toBe(true);
      } else {
        // The kinds of call the interface tests its rules on.
        const kinds = ['session', 'task', 'note', 'event', 'click_evento'];
        expect(
          kinds.some((kind) => ruleApplies(regla, kind, true).applies),
          logro,
        ).toBe(true);
      }
    }
  });

  // An unlock adds lines to the generator's lists while its object, anchor or
  // path is reached; a line for a list no pattern fills would never show.
  describe('its unlocks', () => {
    type Unlock = { where: string; lines: Source };
    // Anchors carry their lines in the texts and in the compiled story alike,
    // and so do their fork paths and the paths' anchors.
    const ofAnchors = (anclas: unknown): Unlock[] =>
      list(anclas).flatMap((a, i) => [
        { where: `ancla ${i}`, lines: record(record(a).desbloquea) },
        ...list(record(a).bifurca).flatMap((p, k) => [
          { where: `ancla ${i} camino ${k}`, lines: record(record(p).desbloquea) },
          ...list(record(p).anclas).map((pa, j) => ({
            where: `ancla ${i} camino ${k} ancla ${j}`,
            lines: record(record(pa).desbloquea),
          })),
        ]),
      ]);
    const given = (unlocks: Unlock[]) => unlocks.filter((u) => Object.keys(u.lines).length > 0);
    const fromTexts = (lang: Lang): Unlock[] => {
      const t = texts(c, lang);
      const objetos = Object.entries(record(t.desbloqueos)).map(([o, d]) => ({
        where: `objeto ${o}`,
        lines: record(d),
      }));
      return given([...objetos, ...ofAnchors(t.anclas)]);
    };
    const fromPack = (lang: Lang): Unlock[] => {
      const pack = byLang[lang];
      const objetos = pack.objetos.map((o) => ({ where: `objeto ${o.id}`, lines: record(o.desbloquea) }));
      return given([...objetos, ...ofAnchors(pack.viaje)]);
    };
    const shape = (unlocks: Unlock[]) =>
      Object.fromEntries(unlocks.map((u) => [u.where, Object.keys(u.lines).sort()])) as Record<string, string[]>;

    const byPlace = (unlocks: Unlock[]) => Object.fromEntries(unlocks.map((u) => [u.where, u.lines]));

    it('reach the compiled story in every language, the same lists everywhere', () => {
      for (const lang of languages) {
        expect(byPlace(fromPack(lang)), lang).toEqual(byPlace(fromTexts(lang)));
        expect(shape(fromTexts(lang)), lang).toEqual(shape(fromTexts('en')));
      }
    });

    it('add words only to lists a pattern fills, and leave the full stop to the pattern', () => {
      for (const lang of languages) {
        const gen = record(texts(c, lang).gen);
        const patterns = ['nombre', 'relato'].flatMap((part) => list(record(gen[part]).patrones) as string[]);
        const filled = new Set(patterns.flatMap(placeholders));
        const stopped = new Set(patterns.flatMap((p) => [...p.matchAll(/\{(\w+)\}[.。!?！？]/g)].map((m) => m[1])));
        const lines: [string, unknown][] = ['nombre', 'relato'].flatMap((part) =>
          Object.entries(record(record(gen[part]).listas)).flatMap(([name, l]) =>
            list(l).map((line) => [name, line] as [string, unknown]),
          ),
        );
        for (const u of fromTexts(lang)) {
          for (const [name, l] of Object.entries(u.lines)) {
            expect(filled.has(name), `${lang} ${u.where} {${name}}`).toBe(true);
            expect(list(l).length, `${lang} ${u.where} {${name}}`).toBeGreaterThan(0);
            for (const line of list(l)) lines.push([name, line]);
          }
        }
        for (const [name, line] of lines) {
          const where = `${lang} {${name}} ${String(line)}`;
          expect(typeof line === 'string' && line.trim() === line && line !== '', where).toBe(true);
          if (stopped.has(name)) expect(/[.。!?！？]$/.test(line as string), where).toBe(false);
        }
      }
    });
  });
});

// --- What a reader of each language sees ---

describe('the built-in stories’ words', () => {
  // A text as the interface shows it while the story speaks the interface's
  // language: the story's word for it, else the interface's own.
  const shown = (id: string, lang: Lang, key: string): string => {
    const own = compiled(BUILTIN[id], lang).vocabulario[key];
    const value = own ?? uiTexts[lang][key];
    expect(typeof value, `${id} ${lang} ${key}`).toBe('string');
    return value as string;
  };
  const heading = (id: string, lang: Lang) =>
    shown(id, lang, 'viaje_tab_titulo')
      .replaceAll('{viaje}', shown(id, lang, 'viaje'))
      .replaceAll('{nombre}', compiled(BUILTIN[id], lang).nombre);

  it('head the journey tab with a possessive that agrees, naming the story once', () => {
    const headings = Object.fromEntries(
      Object.keys(BUILTIN).map((id) => [id, Object.fromEntries(LANGUAGES.map((lang) => [lang, heading(id, lang)]))]),
    );
    expect(headings).toEqual({
      jardin_zen: {
        en: 'Your Garden · Zen Garden',
        es: 'Tu jardín · Jardín Zen',
        pt: 'Seu jardim · Jardim Zen',
        fr: 'Ton jardin · Jardin zen',
        de: 'Dein Garten · Zen-Garten',
        ja: 'あなたの庭・禅の庭',
        ko: '나의 정원 · 선의 정원',
      },
      montana: {
        en: 'Your Trail · Mountain Trail',
        es: 'Tu sendero · Sendero de Montaña',
        pt: 'Sua trilha · Trilha na Montanha',
        fr: 'Ton sentier · Sentier de montagne',
        de: 'Deine Route · Bergpfad',
        ja: 'あなたの山道・山の小道',
        ko: '나의 산길 · 산속 오솔길',
      },
      quotes: {
        en: 'Your quotes so far',
        es: 'Tus frases hasta ahora',
        pt: 'Suas frases até agora',
        fr: 'Tes citations jusqu’ici',
        de: 'Deine Zitate bisher',
        ja: 'これまでの名言',
        ko: '지금까지의 명언',
      },
    });
  });

  it('name the achievements tab and its section by one word', () => {
    for (const id of Object.keys(BUILTIN)) {
      for (const lang of LANGUAGES) {
        const tab = shown(id, lang, 'logros').toLowerCase();
        expect(shown(id, lang, 'logros_titulo').toLowerCase(), `${id} ${lang}`).toContain(tab);
      }
    }
  });

  it('name generated English places in title case, as in "The Glade of the Wind"', () => {
    const minor = new Set(['the', 'of', 'a', 'an', 'and', 'in', 'on', 'by']);
    for (const id of ['montana', 'jardin_zen']) {
      const listas = record(record(record(texts(BUILTIN[id], 'en').gen).nombre).listas);
      for (const [name, words] of Object.entries(listas)) {
        for (const entry of list(words) as string[]) {
          const lower = entry.split(' ').filter((w) => !minor.has(w) && w[0] !== w[0].toUpperCase());
          expect(lower, `${id} ${name}: ${entry}`).toEqual([]);
        }
      }
    }
  });

  it('call the trail’s first mission by the trail’s word in its badge and in its toast', () => {
    for (const lang of LANGUAGES) {
      const pack = compiled(BUILTIN.montana, lang);
      expect(shown('montana', lang, 'logro_primera_mision'), lang).toBe(pack.logros.first_mission.label);
    }
  });
});

// --- montana ---

describe('montana', () => {
  const pack = compiled(BUILTIN.montana, 'en');
  const escena = record(pack.escena);
  const piezas = list(escena.piezas).map(record);
  const personajes = list(escena.personajes).map(record);

  // The trail names its fork's place once; its walk and its scene count on it.
  it('forks at its fork anchor and nowhere else, in every language', () => {
    for (const lang of LANGUAGES) {
      const viaje = compiled(BUILTIN.montana, lang).viaje;
      expect(
        viaje.flatMap((a, i) => (a.bifurca ? [i] : [])),
        lang,
      ).toEqual([FORK_ANCHOR]);
      expect(viaje[FORK_ANCHOR].bifurca!.length, lang).toBeGreaterThan(1);
    }
  });

  // The trail as the journey generator walks it, with steps for thousands of
  // nodes: how far it goes at a level, and what the anchor it waits at needs.
  describe('walked by the journey generator', () => {
    const walk = (lang: Lang, level: number, logros: string[], caminos: Record<string, string>, pasos = 1e9) =>
      walkViaje(
        compiled(BUILTIN.montana, lang),
        { seed: 11, level, nivelBase: 1, logros, variables: {}, oscuro: false, caminos, pasos },
        Infinity,
      );
    // An anchor by its place on the spine, or a fork path's one anchor by the path's id.
    const anchorName = (lang: Lang, at: number | string) => {
      const viaje = compiled(BUILTIN.montana, lang).viaje;
      return typeof at === 'number'
        ? viaje[at].nombre
        : viaje[FORK_ANCHOR].bifurca!.find((p) => p.id === at)!.anclas[0].nombre;
    };
    const walked = (r: ViajeResultado) => r.visibles.filter((n) => n.esAncla && n.ensamblado).map((n) => n.nombre);
    // Where the walk waits: the anchor, the objects it still needs, the paths it offers.
    const waitsAt = (r: ViajeResultado) => {
      const next = r.siguiente!;
      if (next.esAncla) return [next.nombre, next.faltan.map((o) => o.id), next.opciones.map((o) => o.id)];
      return [r.anclaPendiente?.nombre, r.anclaPendiente?.faltan.map((o) => o.id), []];
    };
    const upTo = (n: number) => Array.from({ length: n + 1 }, (_, k) => k);
    const held = ['map_streak', 'flashlight_tasks'];

    it.each([
      ['on a fresh start, the canteen already earned', 1, [], {}, upTo(2), [3, ['compass'], []]],
      ['at story level 13, before a path is chosen', 13, held, {}, upTo(8), [FORK_ANCHOR, [], ['creek', 'rocks']]],
      [
        'at story level 13 through the creek',
        13,
        held,
        { [FORK_ANCHOR]: 'creek' },
        [...upTo(9), 'creek', 10, 11, 12, 13, 14, 15, 16, 17],
        [18, ['binoculars'], []],
      ],
      [
        'at story level 14 through the creek',
        14,
        held,
        { [FORK_ANCHOR]: 'creek' },
        [...upTo(9), 'creek', ...upTo(18).slice(10)],
        [19, ['badge', 'sleepingbag'], []],
      ],
      [
        'at story level 14 over the stones, with the trail badge',
        14,
        [...held, 'badge_missions'],
        { [FORK_ANCHOR]: 'rocks' },
        [...upTo(9), 'rocks', ...upTo(18).slice(10)],
        [19, ['sleepingbag'], []],
      ],
    ] as const)(
      'walks %s up to the anchor still missing exactly what is not earned',
      (_, level, logros, caminos, anchors, [at, faltan, opciones]) => {
        for (const lang of LANGUAGES) {
          const r = walk(lang, level, [...logros], caminos);
          expect(walked(r), lang).toEqual(anchors.map((a) => anchorName(lang, a)));
          expect(waitsAt(r), lang).toEqual([anchorName(lang, at), faltan, opciones]);
        }
      },
    );

    // Standing at an anchor, with the steps that lead exactly to it: the prop
    // of the anchors reached so far shows, and the hiker stands.
    it.each([
      [FORK_ANCHOR, 'prop_creek'],
      ['creek', 'prop_rope'],
      [10, 'prop_tent1'],
      [18, 'prop_summit'],
    ] as const)('stands at anchor %s before %s', (at, prop) => {
      const logros = [...held, 'badge_missions'];
      const caminos = { [FORK_ANCHOR]: 'creek' };
      const far = walk('en', 14, logros, caminos);
      const name = anchorName('en', at);
      const stop = far.visibles.findIndex((n) => n.nombre === name);
      const pasos = far.visibles.slice(1, stop + 1).reduce((sum, n) => sum + n.costo, 0);
      const here = walk('en', 14, logros, caminos, pasos);
      expect(here.visibles.at(-2)?.nombre).toBe(name);
      const inputs = { level: 14, nivelBase: 1, logros, variables: {}, oscuro: false, caminos };
      const ctx = sceneContext({
        walk: here,
        nivel: 14,
        objetosGanados: earnedObjectIds(pack, inputs),
        logros,
        variables: { apariencia_personaje: 'sendero' },
        oscuro: false,
        elecciones: caminos,
        hora: 12,
        spineAnchors: pack.viaje.length,
      });
      const shown = (items: Source[]) => items.filter((p) => apareceHolds(p.aparece, ctx, null, p.id)).map((p) => p.id);
      expect(shown(piezas).filter((id) => String(id).startsWith('prop_'))).toEqual([prop]);
      expect(shown(personajes)).toEqual(['hiker_dia_idle']);
    });
  });
});

// --- jardin_zen ---

describe('jardin_zen', () => {
  const pack = compiled(BUILTIN.jardin_zen, 'en');
  const escena = record(pack.escena);
  const eventos = list(escena.eventos).map(record);
  const rule = (id: string) => record(pack.logros[id].regla);

  it('counts a click on either bird for the feathered friend, and a click on neither for the butterfly', () => {
    const clickOn = (logro: string, eventId: string) =>
      ruleHolds(rule(logro), {
        kind: 'click_evento',
        detail: { eventId },
        state: null,
        storyCounter: () => 0,
        today: '',
      });
    expect(eventos.map((e) => e.id).filter((id) => clickOn('click_pajaro', id as string))).toEqual([
      'pajaro1',
      'pajaro2',
    ]);
    expect(eventos.map((e) => e.id).filter((id) => clickOn('click_mariposa', id as string))).toEqual(['mariposa']);
  });

  // The garden as the journey generator walks it and the scene and the
  // weather draw it.
  describe('walked by the journey generator', () => {
    const walk = (lang: Lang, logros: string[], pasos = 1e9) =>
      walkViaje(
        compiled(BUILTIN.jardin_zen, lang),
        { seed: 5, level: 1, nivelBase: 1, logros, variables: {}, oscuro: false, caminos: {}, pasos },
        Infinity,
      );

    it.each([
      ['a fresh garden at its founding stone', [], 0, 1, ['piedra_fundacional']],
      ['the first objective done at the quiet moss', ['piedra_fundacional_logro'], 4, 5, ['musgo']],
      [
        'ten objectives done at the whispering bamboo',
        ['piedra_fundacional_logro', 'musgo_logro'],
        5,
        6,
        ['bambu_brote'],
      ],
    ] as const)('waits on %s, however many steps there are', (_, logros, last, at, faltan) => {
      for (const lang of LANGUAGES) {
        const viaje = compiled(BUILTIN.jardin_zen, lang).viaje;
        const r = walk(lang, [...logros]);
        const walked = r.visibles.filter((n) => n.esAncla && n.ensamblado).map((n) => n.nombre);
        expect(walked, lang).toEqual(viaje.slice(0, last + 1).map((a) => a.nombre));
        const waiting = r.siguiente!.esAncla ? r.siguiente! : r.anclaPendiente!;
        expect([waiting.nombre, waiting.faltan.map((o) => o.id)], lang).toEqual([viaje[at].nombre, faltan]);
      }
    });

    // Every generated name is one of the language's patterns filled from its
    // lists, and each pattern is met: a masculine place never takes a feminine
    // word, nor the other way round.
    const fills = (pattern: string, listas: Record<string, string[]>): string[] => {
      const m = /\{(\w+)\}/.exec(pattern);
      return m
        ? listas[m[1]].flatMap((word) =>
            fills(
              pattern.replace(m[0], () => word),
              listas,
            ),
          )
        : [pattern];
    };
    it.each(
      (['jardin_zen', 'montana'] as const).flatMap((story) =>
        (['es', 'pt', 'fr'] as const).map((lang) => [story, lang] as const),
      ),
    )('pairs %s’s %s places with adjectives of their gender', (story, lang) => {
      const pack = compiled(BUILTIN[story], lang);
      const nombre = record(record(pack.gen).nombre);
      const listas = nombre.listas as Record<string, string[]>;
      const patterns = (nombre.patrones as string[]).map((p) => new Set(fills(p, listas)));
      const r = walkViaje(
        pack,
        { seed: 3, level: 1, nivelBase: 1, logros: [], variables: {}, oscuro: false, caminos: {}, pasos: 1e9 },
        Infinity,
      );
      const names = r.visibles.filter((n) => !n.esAncla).map((n) => n.nombre);
      expect(names.length).toBeGreaterThan(1000);
      for (const name of names)
        expect(
          patterns.some((set) => set.has(name)),
          name,
        ).toBe(true);
      for (const set of patterns) expect(names.some((name) => set.has(name))).toBe(true);
    });

    it('never sends a bird into the dark scheme, whatever the draw, once every visitor may come', () => {
      const ctx = {
        nivel: 30,
        anclasHechas: 12,
        objetosGanados: new Set(pack.objetos.map((o) => o.id)),
        logros: [],
        variables: {},
        oscuro: false,
        elecciones: {},
      };
      let seed = 1;
      const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
      const drawn = (oscuro: boolean) => {
        const candidates = eventCandidates(
          escena,
          false,
          oscuro,
          (a, pick, id) => apareceHolds(a, { ...ctx, oscuro }, pick, id),
          null,
        );
        return new Set(Array.from({ length: 400 }, () => chooseEvent(candidates, random)?.item.id));
      };
      expect([...drawn(true)].sort()).toEqual(['grulla_papel_vuelo', 'hoja_arce_vuelo', 'mariposa', 'sakura_vuelo']);
      expect(drawn(false)).toEqual(new Set(eventos.map((e) => e.id)));
    });

    it.each([
      ['08-31', 0, null],
      ['09-01', 0.34, 'hojas_cayendo'],
      ['10-15', 0.35, null],
      ['11-30', 0, 'hojas_cayendo'],
      ['12-01', 0, null],
      ['04-02', 0, null],
    ] as const)('on %s with a draw of %s lets the leaves layer be %s', async (fecha, draw, expected) => {
      const store = new Map<string, string>();
      const io = {
        read: async (key: string) => store.get(key) ?? null,
        write: async (key: string, value: string) => store.set(key, value),
        today: `2026-${fecha}`,
        random: () => draw,
      };
      const ctx = {
        nivel: 1,
        anclasHechas: 0,
        objetosGanados: new Set<string>(),
        logros: [],
        variables: {},
        oscuro: false,
        elecciones: {},
        fecha,
      };
      const pick = await dailyAzarPick('clima', 'jardin_zen', pack.clima!, ctx, io);
      expect(pick).toBe(expected);
      expect(apareceHolds(pack.clima![0].aparece, ctx, pick, 'hojas_cayendo')).toBe(expected !== null);
      // The day's answer stays, whatever a later draw says.
      io.random = () => 0;
      expect(await dailyAzarPick('clima', 'jardin_zen', pack.clima!, ctx, io)).toBe(expected);
    });
  });
});

// --- quotes ---

describe('quotes', () => {
  const genOf = (lang: string) =>
    compiled(BUILTIN.quotes, lang).gen as {
      nombre: { listas: { frase: string[] } };
      relato: { listas: { frase: string[] } };
    };
  const themes = (lang: string) => genOf(lang).nombre.listas.frase;
  const quotations = (lang: string) => genOf(lang).relato.listas.frase;
  // "<quotation> — <attribution>", the dash appearing once.
  const split = (entry: string): [string, string] => {
    const parts = entry.split(' — ');
    expect(parts, entry).toHaveLength(2);
    return parts as [string, string];
  };

  it('keeps beside every quotation in every language the work and place it comes from, cited alike', async () => {
    const sources = await Promise.all(
      LANGUAGES.map(async (lang) => {
        const { entries } = (await import(`./quotes/texts/${lang}.ts`)) as { entries: readonly QuoteEntry[] };
        // Each entry is one theme and its quotation in the story.
        expect(
          entries.map(([theme]) => theme),
          lang,
        ).toEqual(themes(lang));
        for (const [theme, , , source, translation] of entries) {
          expect(typeof source === 'string' && source.trim() !== '', `${lang} ${theme}`).toBe(true);
          expect([undefined, OWN_TRANSLATION], `${lang} ${theme}`).toContain(translation);
        }
        return entries.map(([, , , source]) => source);
      }),
    );
    for (const [k, lang] of LANGUAGES.entries()) expect(sources[k], lang).toEqual(sources[0]);
  });

  it.each(LANGUAGES)('gives every %s quotation its attribution, every theme one or two words, none twice', (lang) => {
    for (const entry of quotations(lang)) {
      const [quotation, author] = split(entry);
      expect([quotation.trim(), author.trim()], entry).toEqual([quotation, author]);
      expect(author, entry).not.toBe('');
      expect(quotation, entry).toMatch(/[.!?。！]$/u);
      // It shows whole on a small card.
      expect([...quotation].length, entry).toBeLessThanOrEqual(140);
    }
    for (const theme of themes(lang)) expect(theme.split(' ').length, theme).toBeLessThanOrEqual(2);
    expect(new Set(themes(lang)).size).toBe(themes(lang).length);
    expect(new Set(quotations(lang)).size).toBe(quotations(lang).length);
  });

  // Translations are written row by row; a row dropped, doubled or moved in
  // one language would pair a theme with the wrong quotation there.
  it('keeps the same person at the same position in every language', () => {
    const shape = (lang: string) => {
      const authors = quotations(lang).map((entry) => split(entry)[1]);
      return authors.map((a) => authors.indexOf(a));
    };
    for (const lang of LANGUAGES) expect(shape(lang), lang).toEqual(shape('en'));
  });

  it('names each node of the walk by the theme of the quotation it tells', () => {
    const pack = compiled(BUILTIN.quotes, 'en');
    const inputs = {
      seed: 7,
      level: 1,
      logros: [],
      nivelBase: 1,
      variables: {},
      oscuro: false,
      caminos: {},
      pasos: 400,
    };
    const nodes = walkViaje(pack, inputs, Infinity).visibles;
    expect(nodes.length).toBeGreaterThan(10);
    for (const node of nodes) {
      const k = themes('en').indexOf(node.nombre);
      expect(k, node.nombre).toBeGreaterThanOrEqual(0);
      expect(node.relato, node.nombre).toBe(quotations('en')[k]);
    }
  });
});
