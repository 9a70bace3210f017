// Test helpers for the scene: journey nodes and walks, a condition check for
// the kinds the fixtures use, and a trail scene shaped like the built-in
// mountain story's (its hiker, bands, puddle, sky and campfire).

import { pickVariant } from '../art';
import type { ObjetoCompilado } from '../pack';
import { sceneContext, type SceneContext, type SceneInputs } from './context';
import type { SceneDeps } from './layout';
import type { ConditionContext, Holds, WalkNode, WalkResult } from './walk';

export function node(i: number, fields: Partial<WalkNode> = {}): WalkNode {
  return {
    i,
    nombre: `Node ${i}`,
    relato: '',
    esAncla: i % 5 === 0,
    requiere: [],
    costo: i % 5 === 0 ? 0 : 9,
    ensamblado: true,
    esSiguiente: false,
    faltan: [],
    opciones: [],
    ...fields,
  };
}

export const nextNode = (i: number, fields: Partial<WalkNode> = {}) =>
  node(i, { ensamblado: false, esSiguiente: true, ...fields });

export function walkOf(walked: WalkNode[], next: WalkNode | null, pasosEnNodo = 0, hidden = 0): WalkResult {
  return {
    visibles: next ? [...walked, next] : walked,
    recorridos: walked.length + hidden,
    ocultosPrevios: hidden,
    pasosEnNodo,
    siguiente: next,
    anclaPendiente: null,
  };
}

export const objeto = (id: string, fields: Partial<ObjetoCompilado> = {}): ObjetoCompilado => ({
  id,
  nombre: id,
  otorga: { por: 'nivel', n: 1 },
  ...fields,
});

// A walk along the trail: the anchors 0, 5, ... up to `anchors` walked, with
// procedural nodes between them, and the given last node and next node.
export function trailWalk(anchors: number, last: 'ancla' | 'procedural', next: WalkNode | null, pasos = 0): WalkResult {
  const walked: WalkNode[] = [];
  const lastIndex = (anchors - 1) * 5 + (last === 'procedural' ? 2 : 0);
  for (let i = 0; i <= lastIndex; i++) walked.push(node(i));
  return walkOf(walked, next, pasos);
}

export function context(walk: WalkResult | null, fields: Partial<SceneInputs> = {}): SceneContext {
  return sceneContext({
    walk,
    nivel: 1,
    objetosGanados: new Set(),
    logros: [],
    variables: { apariencia_personaje: 'sendero' },
    oscuro: false,
    elecciones: {},
    hora: 12,
    spineAnchors: 20,
    ...fields,
  });
}

type Condicion = Record<string, unknown>;

// The condition kinds the scene fixtures use.
function conditionHolds(c: Condicion, ctx: ConditionContext): boolean {
  switch (c.por) {
    case 'nodo':
      return ctx.anclasHechas >= (c.n as number) && (c.hasta === undefined || ctx.anclasHechas <= (c.hasta as number));
    case 'modo':
      return (c.valor === 'oscuro') === ctx.oscuro;
    case 'tipo_nodo':
      return (c.valor === 'ancla') === (ctx.isAncla === true);
    case 'camino':
      return ctx.caminoActual === c.id || Object.values(ctx.elecciones).includes(c.id);
    case 'objeto':
      return ctx.objetosGanados.has(c.id as string);
    case 'azar':
      return true;
    default:
      return false;
  }
}

export function holdsIn(ctx: ConditionContext): Holds {
  return (aparece, pick, itemId) => {
    const list = (aparece === undefined ? [] : Array.isArray(aparece) ? aparece : [aparece]) as Condicion[];
    if (!list.every((c) => conditionHolds(c, ctx))) return false;
    return !list.some((c) => c.por === 'azar') || (pick !== null && pick === itemId);
  };
}

export const depsFor = (ctx: ConditionContext): SceneDeps => ({ holds: holdsIn(ctx), pickVariant });

// --- The trail scene ---

const claro = { por: 'modo', valor: 'claro' };
const oscuro = { por: 'modo', valor: 'oscuro' };
const enAncla = { por: 'tipo_nodo', valor: 'ancla' };
const caminando = { por: 'tipo_nodo', valor: 'procedural' };
const soloNodo = (n: number) => ({ por: 'nodo', n, hasta: n });
const desdeInicio = { por: 'nodo', n: 1 };

const byOption = (name: (option: string) => string[]) => ({
  sendero: name(''),
  bosque: name('-bosque'),
  cielo: name('-cielo'),
});
export const WALKING = byOption((s) => [`hiker-1${s}.svg`, `hiker-2${s}.svg`, `hiker-3${s}.svg`]);
const STANDING = byOption((s) => [`hiker-idle${s}.svg`]);
const SITTING = byOption((s) => [`hiker-sit${s}.svg`]);
const hiker = { variable: 'apariencia_personaje', w: 106, h: 106, z: 5 };
const SKY_ARC = [
  { x: -40, y: 170 },
  { x: 500, y: 45 },
  { x: 1040, y: 170 },
];
export const HIKER_ROUTE = [
  { x: 40, y: 314 },
  { x: 250, y: 316 },
  { x: 450, y: 334 },
  { x: 650, y: 306 },
  { x: 850, y: 310 },
  { x: 960, y: 317 },
];

export const TRAIL_SCENE = {
  ancho: 1000,
  alto: 400,
  enfoque: true,
  piezas: [
    { id: 'band_idle', arte: 'band.svg', x: 500, y: 200, w: 1000, h: 400, z: -1, aparece: [claro, enAncla] },
    {
      id: 'band_walk',
      arte: 'band.svg',
      x: 500,
      y: 200,
      w: 1000,
      h: 400,
      z: -1,
      scroll: { dx: 1, dy: 0, duracion: 20 },
      aparece: [claro, caminando],
    },
    { id: 'band_noche', arte: 'band-noche.svg', x: 500, y: 200, w: 1000, h: 400, z: -1, aparece: [oscuro] },
    { id: 'mud_puddle_idle', arte: 'mud.svg', x: 600, y: 340, w: 160, h: 60, z: -0.8, aparece: [soloNodo(6), enAncla] },
    {
      id: 'mud_puddle_walk',
      arte: 'mud.svg',
      x: 600,
      y: 340,
      w: 160,
      h: 60,
      z: -0.8,
      obstaculoVivo: {
        ruta: [{ x: 600, y: 340 }],
        duracion: 1,
        modo: 'loop',
        tolerancia: 80,
        arteColision: ['splash.svg'],
      },
      aparece: [soloNodo(6), claro, caminando],
    },
    {
      id: 'sol',
      arte: 'sol.svg',
      x: 500,
      y: 50,
      w: 64,
      h: 64,
      z: -6,
      celestial: { horaDesde: 6, horaHasta: 18 },
      ruta: SKY_ARC,
      aparece: [desdeInicio],
    },
    {
      id: 'luna',
      arte: 'luna.svg',
      x: 500,
      y: 50,
      w: 56,
      h: 56,
      z: -6,
      celestial: { horaDesde: 18, horaHasta: 6 },
      ruta: SKY_ARC,
      aparece: [desdeInicio],
    },
    { id: 'fogata', arte: 'fogata.svg', x: 400, y: 360, w: 63, h: 63, z: 6, aparece: [caminando, oscuro] },
    {
      id: 'cartel_inicio',
      arte: { claro: 'signpost.svg', oscuro: 'signpost-dark.svg' },
      x: 500,
      y: 320,
      w: 150,
      h: 150,
      z: 2,
      aparece: [soloNodo(1), enAncla],
    },
    {
      id: 'path_creek',
      arte: 'creek.svg',
      x: 500,
      y: 250,
      w: 800,
      h: 400,
      z: -1.2,
      aparece: [{ por: 'camino', id: 'creek' }, caminando],
    },
  ],
  personajes: [
    { id: 'hiker_dia_idle', ...hiker, arte: STANDING, ruta: [{ x: 420, y: 314 }], aparece: [claro, enAncla] },
    {
      id: 'hiker_dia_walking',
      ...hiker,
      arte: WALKING,
      arteIdle: STANDING,
      ruta: HIKER_ROUTE,
      progreso: 'pasos',
      reaccionColision: [{ piezaId: 'mud_puddle_walk', arte: WALKING }],
      aparece: [claro, caminando],
    },
    { id: 'hiker_idle_noche', ...hiker, arte: STANDING, ruta: [{ x: 420, y: 314 }], aparece: [oscuro, enAncla] },
    {
      id: 'hiker_sentado_noche',
      ...hiker,
      arte: SITTING,
      arteIdle: SITTING,
      ruta: [{ x: 500, y: 326 }],
      aparece: [caminando, oscuro],
    },
  ],
  eventos: [
    { id: 'bird', arte: 'bird.svg', peso: 2, entra: 'vuelo', w: 72, h: 72, z: 2, aparece: [desdeInicio, claro] },
    {
      id: 'butterfly',
      arte: 'butterfly.svg',
      peso: 1,
      entra: 'vuelo',
      efecto: 'multicolor',
      w: 48,
      h: 48,
      z: 2,
      aparece: [desdeInicio, claro],
    },
    { id: 'eagle', arte: 'eagle.svg', peso: 1, entra: 'cruza', w: 112, h: 112, z: 2, aparece: [desdeInicio, claro] },
    { id: 'bat', arte: 'bat.svg', peso: 2, entra: 'vuelo', w: 72, h: 72, z: 2, aparece: [desdeInicio, oscuro] },
    {
      id: 'moth',
      arte: { oscuro: 'moth.svg' },
      peso: 1,
      entra: 'vueloerr',
      w: 48,
      h: 48,
      z: 2,
      aparece: [desdeInicio],
    },
    {
      id: 'deer',
      arte: 'deer.svg',
      peso: 1,
      entra: 'personalizada',
      animacion: 'deer_run_hills',
      duracion: 10000,
      w: 96,
      h: 96,
      z: -1.9,
    },
  ],
};

// A source that answers the given draws in turn, then repeats the last.
export function draws(...values: number[]): () => number {
  let k = 0;
  return () => values[Math.min(k++, values.length - 1)];
}

// A seeded uniform source (a small linear congruential generator).
export function seeded(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}
