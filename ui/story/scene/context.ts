// Where the scene stands on the journey: the condition context its pieces,
// characters and events are tested against, and the progress numbers that
// move them.

import type { CondicionContexto } from '../journey/conditions';
import { stepsTarget, waitsForPath, type WalkResult } from './walk';

export interface SceneInputs {
  // An unlimited walk of the active story, or null while the gamification
  // state, the story or the journey seed is missing.
  walk: WalkResult | null;
  nivel: number; // the story level
  objetosGanados: ReadonlySet<string>;
  logros: readonly string[];
  variables: Readonly<Record<string, string>>;
  oscuro: boolean;
  elecciones: Readonly<Record<string, unknown>>; // the story's chosen paths
  // The interface clock: local hours as a fraction, and the month-day MM-DD.
  hora: number;
  fecha?: string;
  spineAnchors: number; // the story's own anchors (fork paths' not counted)
}

export interface SceneContext extends CondicionContexto {
  pasosEnNodo: number;
  avance: number;
  isAncla: boolean;
  caminoActual: string | null;
  hora: number;
  // Anchors reached over the story's anchors, at most 1.
  progreso: number;
  // Steps lead somewhere: the next node has a positive cost and offers no paths.
  hasTarget: boolean;
  // The next node waits for the user to choose a path.
  waitsForPath: boolean;
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

export function sceneContext(inputs: SceneInputs): SceneContext {
  const base = {
    nivel: inputs.nivel,
    variables: inputs.variables,
    oscuro: inputs.oscuro,
    elecciones: inputs.elecciones,
    hora: inputs.hora,
    ...(inputs.fecha === undefined ? {} : { fecha: inputs.fecha }),
  };
  const walk = inputs.walk;
  if (walk === null) {
    return {
      ...base,
      anclasHechas: 0,
      objetosGanados: new Set(),
      logros: [],
      pasosEnNodo: 0,
      avance: 0,
      isAncla: true,
      caminoActual: null,
      progreso: 0,
      hasTarget: false,
      waitsForPath: false,
    };
  }
  const nodes = walk.visibles;
  const next = walk.siguiente;
  // The anchors of an unlimited walk's nodes, the next one included.
  const anclasHechas = nodes.filter((n) => n.esAncla).length;
  // With a next node, the list ends with it: the last walked node comes before.
  const last = next !== null ? (nodes.length >= 2 ? nodes[nodes.length - 2] : null) : (nodes[nodes.length - 1] ?? null);
  const target = stepsTarget(next);
  const pasos = Number.isFinite(walk.pasosEnNodo) ? walk.pasosEnNodo : 0;
  return {
    ...base,
    anclasHechas,
    objetosGanados: inputs.objetosGanados,
    logros: inputs.logros,
    pasosEnNodo: pasos,
    avance: target === null ? 0 : clamp01(pasos / target),
    isAncla: last === null || last.esAncla,
    caminoActual: last?.caminoId ?? null,
    progreso: inputs.spineAnchors > 0 ? Math.min(1, anclasHechas / inputs.spineAnchors) : 0,
    hasTarget: target !== null,
    waitsForPath: waitsForPath(next),
  };
}
