// The journey's mountain-shaped test story with a small trail scene of its
// own, for the scene's browser checks and its frame-cost benchmark. No
// anchor waits for objects, so the scene's stages come from steps alone, and
// a click on its bird unlocks an achievement of the story.
import { fileURLToPath } from 'node:url';
import { fixtureStorySource } from './fixture-story.mjs';

/** @param {string} body @param {number} [w] @param {number} [h] */
const svg = (body, w = 64, h = 64) =>
  'data:image/svg+xml,' +
  encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${w} ${h}">${body}</svg>`);

// A trail scene: a sky band that scrolls by day while walking, one prop per
// anchor reached (the first one's crown sways inside its picture), a moon
// only at night, a hiker who stands at anchors and walks (two images) between
// them, and a bird that flies by day.
const HILLS = svg('<path d="M0 300 Q250 170 500 260 T1000 240 V400 H0z" fill="#74b816"/>', 1000, 400);
const HILLS_NIGHT = svg('<path d="M0 300 Q250 170 500 260 T1000 240 V400 H0z" fill="#2b3a2e"/>', 1000, 400);
const SWAY =
  '<animateTransform attributeName="transform" type="rotate" values="-4 32 58;4 32 58;-4 32 58" dur="3s" repeatCount="indefinite"/>';
const PROP = (/** @type {string} */ fill, sway = false) =>
  svg(
    `<path d="M32 4 6 58h52z" fill="${fill}">${sway ? SWAY : ''}</path><rect x="28" y="50" width="8" height="12" fill="#7a4b1f"/>`,
  );
const HIKER = (/** @type {number} */ lean) =>
  svg(
    `<circle cx="32" cy="12" r="7" fill="#f4a261"/><path d="M32 20v22M32 42l${lean} 18M32 42l${-lean} 18M32 26l12 8M32 26l-12 8" stroke="#264653" stroke-width="5" stroke-linecap="round"/>`,
  );
export const SCENE = {
  ancho: 1000,
  alto: 400,
  enfoque: true,
  piezas: [
    {
      id: 'colinas',
      arte: HILLS,
      x: 500,
      y: 200,
      w: 1000,
      h: 400,
      z: -2,
      scroll: { dx: 1, dy: 0, duracion: 30 },
      aparece: [
        { por: 'modo', valor: 'claro' },
        { por: 'tipo_nodo', valor: 'procedural' },
      ],
    },
    {
      id: 'colinas_quietas',
      arte: HILLS,
      x: 500,
      y: 200,
      w: 1000,
      h: 400,
      z: -2,
      aparece: [
        { por: 'modo', valor: 'claro' },
        { por: 'tipo_nodo', valor: 'ancla' },
      ],
    },
    {
      id: 'colinas_noche',
      arte: HILLS_NIGHT,
      x: 500,
      y: 200,
      w: 1000,
      h: 400,
      z: -2,
      aparece: { por: 'modo', valor: 'oscuro' },
    },
    {
      id: 'luna',
      arte: svg('<circle cx="32" cy="32" r="22" fill="#f1f3f5"/>'),
      x: 860,
      y: 70,
      w: 56,
      h: 56,
      z: -3,
      aparece: { por: 'modo', valor: 'oscuro' },
    },
    { id: 'ancla_1', arte: PROP('#2f9e44', true), x: 200, y: 300, w: 90, h: 90, z: 1, aparece: { por: 'nodo', n: 1 } },
    { id: 'ancla_2', arte: PROP('#1971c2'), x: 560, y: 290, w: 90, h: 90, z: 1, aparece: { por: 'nodo', n: 2 } },
    { id: 'ancla_3', arte: PROP('#e8590c'), x: 800, y: 300, w: 90, h: 90, z: 1, aparece: { por: 'nodo', n: 3 } },
  ],
  personajes: [
    {
      id: 'excursionista',
      arte: [HIKER(6), HIKER(-6)],
      arteIdle: HIKER(0),
      ruta: [
        { x: 60, y: 330 },
        { x: 940, y: 330 },
      ],
      progreso: 'pasos',
      w: 90,
      h: 90,
      z: 5,
    },
  ],
  composerColor: [{ color: '#dbe4c6', fade: '40%', aparece: { por: 'modo', valor: 'claro' } }],
  eventos: [
    {
      id: 'pajaro',
      arte: svg('<path d="M4 30q14-16 28 0q14-16 28 0" fill="none" stroke="#343a40" stroke-width="5"/>'),
      entra: 'vuelo',
      duracion: 40000,
      peso: 1,
      aparece: { por: 'modo', valor: 'claro' },
    },
  ],
};
export const CLICK_LOGRO = 'pajaro_visto';

// The story's source; `withScene` false leaves the scene out (the benchmark's baseline).
export async function sceneStorySource(withScene = true) {
  return fixtureStorySource((s) => {
    if (withScene) s.escena = SCENE;
    for (const ancla of s.anclas) delete ancla.requiere;
    s.logros[CLICK_LOGRO] = { icon: '🐦', regla: { tipo: 'click_evento', eventId: 'pajaro' } };
    s.textos.en.logros[CLICK_LOGRO] = 'Bird watcher';
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  process.stdout.write(JSON.stringify(await sceneStorySource()));
}
