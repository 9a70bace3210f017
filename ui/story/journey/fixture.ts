// A small story shaped like the default mountain trail, for tests and
// browser checks of the journey: twelve anchors, one blocked until level 2
// and one until level 4, a fork at the tenth anchor into two paths of one
// anchor each, generator lists of the English trail's sizes, six inline
// images, one object per way of earning, and weather layers, two of them
// left to chance. It carries the default story's id, so registering it
// stands in for that story.

import { compileTemaPack, type TemaCompilado } from '../pack';

const svg = (body: string) =>
  'data:image/svg+xml,' +
  encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">${body}</svg>`);

const ARTE = [
  svg('<path d="M32 6 12 44h40z" fill="#2f9e44"/><rect x="29" y="44" width="6" height="12" fill="#8b5a2b"/>'),
  svg(
    '<ellipse cx="32" cy="52" rx="16" ry="6" fill="#868e96"/><ellipse cx="32" cy="40" rx="11" ry="5" fill="#adb5bd"/><path d="M32 10v26" stroke="#495057" stroke-width="2"/><path d="M32 10h12l-4 4 4 4H32" fill="#e03131"/>',
  ),
  svg(
    '<rect x="30" y="10" width="4" height="46" fill="#8b5a2b"/><path d="M14 16h28l6 5-6 5H14z" fill="#c98a4b"/><path d="M50 30H22l-6 5 6 5h28z" fill="#b07040"/>',
  ),
  svg(
    '<path d="M4 44q28-22 56 0" fill="none" stroke="#8b5a2b" stroke-width="5"/><rect x="4" y="44" width="56" height="6" fill="#74c0fc"/>',
  ),
  svg(
    '<circle cx="22" cy="44" r="10" fill="#868e96"/><circle cx="42" cy="46" r="9" fill="#adb5bd"/><path d="M32 20q4 14 0 26" stroke="#4dabf7" stroke-width="4" fill="none"/>',
  ),
  svg(
    '<rect y="40" width="64" height="24" fill="#8ce99a"/><circle cx="16" cy="38" r="4" fill="#f783ac"/><circle cx="34" cy="34" r="4" fill="#ffd43b"/><circle cx="50" cy="40" r="4" fill="#b197fc"/>',
  ),
];

const STARS = svg(
  '<circle cx="10" cy="12" r="1.5" fill="#fff"/><circle cx="40" cy="30" r="1" fill="#fff"/><circle cx="54" cy="8" r="1.2" fill="#fff"/>',
);
const RAIN = svg('<path d="M10 0 6 12M30 20l-4 12M50 6l-4 12" stroke="#74c0fc" stroke-width="2"/>');
const FOG = svg('<ellipse cx="32" cy="32" rx="30" ry="8" fill="#f1f3f5" opacity="0.6"/>');

const GEN = {
  nombre: {
    patrones: ['The {adj} {lugar}', 'The {lugar} of {cosa}'],
    listas: {
      lugar: ['Overlook', 'Switchback', 'Clearing', 'Ridge', 'Hollow', 'Meadow', 'Pass', 'Ledge', 'Grove', 'Saddle'],
      adj: ['Sunny', 'Windy', 'Quiet', 'Misty', 'Golden', 'Hidden', 'Rocky', 'Gentle', 'Wild', 'Silent'],
      cosa: [
        'the pines',
        'wildflowers',
        'the eagles',
        'echoes',
        'the old oaks',
        'falling water',
        'first light',
        'moss',
      ],
    },
  },
  relato: {
    patrones: ['{apertura}. {cierre}.', '{momento}.'],
    listas: {
      apertura: [
        'The trail switches back sharply, climbing higher',
        'A cool wind comes down from the ridge',
        'Pine needles soften every step',
        'The path narrows between two boulders',
        'A stream crosses the trail under a fallen log',
        'The forest opens onto a sunny slope',
        'Roots cross the path like steps',
        'The valley shows itself through the trees',
        'A woodpecker drums somewhere nearby',
        'The ground turns to loose gravel',
        'Clouds drift below you for a moment',
        'The trail follows an old stone wall',
        'Wild berries line the path',
        'A marker post points the way uphill',
      ],
      cierre: [
        'One more step closer to the summit',
        'You stop to drink and look back',
        'Your pack feels lighter than before',
        'The air smells of resin and rain',
        'You breathe slowly and keep going',
        'Somewhere above, the summit waits',
        'Every step counts',
        'You find your own pace',
        'The mountain is in no hurry, and neither are you',
        'The trail goes on, and so do you',
      ],
      momento: [
        'You pause on a flat rock and listen to the wind',
        'A marmot whistles from its burrow',
        'Sunlight spills across the path',
        'The silence up here is almost loud',
        'A hawk circles high above the trees',
        'You tighten your laces and smile',
        'Some hikes are about the summit; this one is about the walk itself',
        'Mist rolls in and out again',
        'You share the trail with a pair of butterflies',
        'The distant peaks glow in the afternoon light',
      ],
    },
  },
  arte: ARTE,
};

const NAMES = [
  ['The Trailhead', 'Boots laced, map folded: the trail begins here.'],
  ['First Sip', 'A spring by the path, just when you needed it.'],
  ['Rocky Path', 'The trail turns to stone and the climb begins.'],
  ['Fork in the Woods', 'Two trails, one sign, and your compass to decide.'],
  ['Tall Pines', 'The pines close overhead and the air turns cool.'],
  ['Muddy Crossing', 'Good boots make short work of the mud.'],
  ['Little Bridge', 'A few planks over a laughing stream.'],
  ['Ranger Cabin', 'Smoke from the chimney, a kettle on the stove.'],
  ['Quiet Grove', 'Nothing but birdsong and your own steps.'],
  ['The Rushing Creek', 'The creek runs high today. How will you cross?'],
  ['Steep Climb', 'Hands on the rock now, one hold at a time.'],
  ['Campsite One', 'A flat spot, a fire ring, a view to remember.'],
];

function source(): Record<string, unknown> {
  const anclas: Record<string, unknown>[] = NAMES.map((_, n) => ({ arte: ARTE[n % ARTE.length] }));
  anclas[1].requiere = ['compass'];
  anclas[5].requiere = ['boots'];
  anclas[9].bifurca = [
    { id: 'creek', icono: '🌊', anclas: [{}] },
    { id: 'rocks', icono: '🪨', anclas: [{}] },
  ];
  anclas[11].invitaAjustes = true;
  const textAnclas: Record<string, unknown>[] = NAMES.map(([nombre, relato]) => ({ nombre, relato }));
  textAnclas[9].bifurca = [
    {
      nombre: 'Wade the Creek',
      descripcion: 'Roll up your pants and splash across',
      desbloquea: { apertura: ['Your socks are still drying on your pack'] },
      anclas: [{ nombre: 'Cold Feet, Warm Heart', relato: 'Icy water, and a grin on the far bank.' }],
    },
    {
      nombre: 'Hop the Stones',
      descripcion: 'Balance across the big rocks instead',
      desbloquea: { cierre: ['Not a drop on your boots'] },
      anclas: [{ nombre: 'The Stone Hopper', relato: 'Rock to rock, and across without a splash.' }],
    },
  ];
  return {
    formato: 1,
    id: 'montana',
    colores: {
      acento: '#2f9e44',
      acentoText: '#ffffff',
      acentoDefaultClaro: '#2f9e44',
      acentoDefaultOscuro: '#45614b',
    },
    objetos: [
      { id: 'canteen', icono: '💧', otorga: { por: 'nivel', n: 1 } },
      { id: 'compass', icono: '🧭', otorga: { por: 'nivel', n: 2 } },
      { id: 'boots', icono: '🥾', otorga: { por: 'nivel', n: 4 } },
      { id: 'map', icono: '🗺️', otorga: { por: 'logro', id: 'map_streak' } },
      { id: 'river_stone', icono: '🪨', otorga: { por: 'camino', id: 'creek' } },
      { id: 'clover', icono: '🍀', otorga: { por: 'azar', prob: 0.5 } },
    ],
    anclas,
    clima: [
      {
        id: 'estrellas_noche',
        tile: STARS,
        modo: 'brillo',
        capa: 'atras',
        duracion: 1.8,
        opacity: 0.95,
        aparece: [
          { por: 'nodo', n: 1 },
          { por: 'modo', valor: 'oscuro' },
        ],
      },
      { id: 'lluvia', tile: RAIN, capa: 'frente', duracion: 0.8, opacity: 0.6, aparece: { por: 'azar', prob: 0.4 } },
      {
        id: 'niebla',
        tile: FOG,
        capa: 'frente',
        duracion: 12,
        opacity: 0.5,
        aparece: [
          { por: 'azar', prob: 0.4 },
          { por: 'nodo', n: 2 },
        ],
      },
    ],
    logros: {
      map_streak: { icon: '🗺️', grupo: 'racha', regla: { tipo: 'contador_historia', contador: 'best_streak', n: 3 } },
    },
    variables: [{ id: 'apariencia_personaje', opciones: [{ id: 'sendero' }, { id: 'bosque' }, { id: 'cielo' }] }],
    textos: {
      en: {
        nombre: 'Mountain Trail',
        vocabulario: {
          viaje: 'Trail',
          toast_ancla: '⛰️ New spot on the map',
          toast_avance: '🥾 You moved down the trail',
        },
        objetos: {
          canteen: 'Canteen',
          compass: 'Compass',
          boots: 'Hiking Boots',
          map: 'Trail Map',
          river_stone: 'River Stone',
          clover: 'Lucky Clover',
        },
        desbloqueos: { map: { cosa: ['the old trail map'] } },
        logros: { map_streak: '3-Day Streak' },
        variables: {
          apariencia_personaje: {
            nombre: 'Appearance',
            opciones: { sendero: 'Trail', bosque: 'Forest', cielo: 'Sky' },
          },
        },
        anclas: textAnclas,
        gen: GEN,
      },
    },
  };
}

// A fresh copy of the story's source, to change before compiling it.
export function fixtureSource(): Record<string, unknown> {
  return source();
}

// The story compiled in English, optionally from a changed source.
export function fixtureStory(change?: (source: Record<string, unknown>) => void): TemaCompilado {
  const s = source();
  change?.(s);
  const compiled = compileTemaPack(s, 'en');
  if (!compiled.ok) throw new Error(compiled.error);
  return compiled.pack;
}
