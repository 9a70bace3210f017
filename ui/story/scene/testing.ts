// Test helpers for the scene: journey nodes and walks, the page's condition
// check bound to a scene context, and the built-in mountain story's scene.

import { pickVariant } from '../art';
import { MONTANA_ESTRUCTURA } from '../builtin/montana/pack';
import { apareceHolds, type CondicionContexto } from '../journey/conditions';
import type { ObjetoCompilado } from '../pack';
import { sceneContext, type SceneContext, type SceneInputs } from './context';
import type { SceneDeps } from './layout';
import type { Holds, WalkNode, WalkResult } from './walk';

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

// The page's own condition check bound to a context, as StoryScene binds it.
export const holdsIn =
  (ctx: CondicionContexto): Holds =>
  (aparece, pick, itemId) =>
    apareceHolds(aparece, ctx, pick, itemId);

export const depsFor = (ctx: CondicionContexto): SceneDeps => ({ holds: holdsIn(ctx), pickVariant });

// The mountain trail's scene as the interface ships it.
export const TRAIL_SCENE = MONTANA_ESTRUCTURA.escena;

const trailCharacter = (id: string) => TRAIL_SCENE.personajes.find((c) => c.id === id)!;
export const HIKER_ROUTE = trailCharacter('hiker_dia_walking').ruta;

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
