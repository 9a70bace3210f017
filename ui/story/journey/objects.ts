// A story's collectible objects: which are earned, how each is earned, and
// which an award has just brought. An object is earned while its `otorga`
// holds, so it is recomputed and never stored; an object left to chance is
// never earned, because no daily pick takes part here.

import type { ObjetoCompilado, TemaCompilado } from '../pack';
import { apareceHolds, conditionList, type CondicionContexto } from './conditions';

// What decides which of a story's objects are earned.
export interface EarnInputs {
  level: number; // the global level
  logros: readonly string[];
  // The global level when the story started; null while it is not loaded.
  nivelBase: number | null;
  variables: Readonly<Record<string, string>>; // the story's variable values
  oscuro: boolean;
  caminos: Readonly<Record<string, unknown>>; // fork id -> chosen path id
  fecha?: string; // MM-DD; today when absent
}

// The level inside the story: 1 at the level the story started with, and 1
// while that start is not known.
export function storyLevelFrom(level: number, nivelBase: number | null): number {
  const base = nivelBase ?? level;
  return Math.max(1, level - base + 1);
}

// How an object is earned, as a text key of the dictionary and its values.
export type ComoGanar =
  | { key: 'nivel_fmt'; values: { n: number } }
  | { key: 'obj_con_logro' | 'obj_condicion_especial'; values: Record<string, never> };

export interface StoryObject extends ObjetoCompilado {
  ganado: boolean;
  comoGanar: ComoGanar;
}

type Condicion = Record<string, unknown>;

// The one condition of an `otorga` that has exactly one, else null.
function onlyCondition(otorga: unknown): Condicion | null {
  const list = conditionList(otorga);
  const c = list.length === 1 ? list[0] : null;
  return typeof c === 'object' && c !== null && !Array.isArray(c) ? (c as Condicion) : null;
}

const onlyNivel = (o: ObjetoCompilado): number | null => {
  const c = onlyCondition(o.otorga);
  return c?.por === 'nivel' && typeof c.n === 'number' ? c.n : null;
};

const onlyLogro = (o: ObjetoCompilado): string | null => {
  const c = onlyCondition(o.otorga);
  return c?.por === 'logro' && typeof c.id === 'string' ? c.id : null;
};

export function comoGanar(objeto: ObjetoCompilado, nivelBase: number | null): ComoGanar {
  const n = onlyNivel(objeto);
  // Shown as the global level, the one the user sees everywhere else.
  if (n !== null) return { key: 'nivel_fmt', values: { n: nivelBase !== null ? nivelBase + n - 1 : n } };
  if (onlyLogro(objeto) !== null) return { key: 'obj_con_logro', values: {} };
  return { key: 'obj_condicion_especial', values: {} };
}

function earnContext(inputs: EarnInputs): CondicionContexto {
  return {
    nivel: storyLevelFrom(inputs.level, inputs.nivelBase),
    anclasHechas: 0,
    objetosGanados: new Set(),
    logros: inputs.logros,
    variables: inputs.variables,
    oscuro: inputs.oscuro,
    elecciones: inputs.caminos,
    fecha: inputs.fecha,
  };
}

export const objetosOf = (story: TemaCompilado): readonly ObjetoCompilado[] =>
  Array.isArray(story.objetos) ? story.objetos : [];

export function storyObjects(story: TemaCompilado, inputs: EarnInputs): StoryObject[] {
  const ctx = earnContext(inputs);
  return objetosOf(story).map((o) => ({
    ...o,
    ganado: apareceHolds(o.otorga, ctx, null, o.id),
    comoGanar: comoGanar(o, inputs.nivelBase),
  }));
}

export function earnedObjectIds(story: TemaCompilado, inputs: EarnInputs): Set<string> {
  const ctx = earnContext(inputs);
  return new Set(
    objetosOf(story)
      .filter((o) => apareceHolds(o.otorga, ctx, null, o.id))
      .map((o) => o.id),
  );
}

// The objects an award or an unlock has just earned: those of the level just
// reached, and those of an achievement just unlocked, in story order.
export function newlyEarnedObjects(
  story: TemaCompilado,
  level: number,
  leveledUp: boolean,
  newLogros: readonly string[],
  nivelBase: number | null,
): ObjetoCompilado[] {
  const reached = storyLevelFrom(level, nivelBase);
  return objetosOf(story).filter((o) => {
    const logro = onlyLogro(o);
    return (leveledUp && onlyNivel(o) === reached) || (logro !== null && newLogros.includes(logro));
  });
}
