// What the scene and Crónica read of a journey walk: the fields they use of
// the generator's node and walk result, so that either takes the generator's
// own records. The conditions they test are the generator's own
// (`CondicionContexto`, `apareceHolds` in ../journey/conditions).

import type { ObjetoCompilado } from '../pack';

export interface WalkOption {
  id: string;
  nombre: string;
  descripcion?: string;
  icono?: string;
  arte?: string;
}

export interface WalkNode {
  i: number;
  nombre: string;
  relato: string;
  esAncla: boolean;
  requiere: readonly string[];
  costo: number;
  arte?: string;
  invitaAjustes?: boolean;
  caminoId?: string;
  ensamblado: boolean;
  esSiguiente: boolean;
  faltan: readonly ObjetoCompilado[];
  opciones: readonly WalkOption[];
  bifurcaEn?: number;
  costoRelleno?: number;
}

export interface WalkResult {
  visibles: readonly WalkNode[];
  recorridos: number;
  ocultosPrevios: number;
  pasosEnNodo: number;
  siguiente: WalkNode | null;
  anclaPendiente: { nombre: string; faltan: readonly ObjetoCompilado[] } | null;
}

// Whether an item's `aparece` holds for the scene as it is now, given the
// day's chance pick of the item's kind: the generator's condition check
// bound to the scene's context.
export type Holds = (aparece: unknown, pick: string | null, itemId: unknown) => boolean;

// The story engine's choice of one variant of a value given per key.
export type PickVariant = (value: unknown, key: string, fallback: unknown) => unknown;

// A blocked next anchor waits for objects; the walk goes on with a filler of
// that cost meanwhile.
export const isBlocked = (node: WalkNode): boolean => node.faltan.length > 0;

export const waitsForPath = (node: WalkNode | null): boolean => node !== null && node.opciones.length > 0;

// The steps it takes to pass the next node, or null when steps do not lead
// past it (it waits for a path choice, or costs nothing).
export function stepsTarget(next: WalkNode | null): number | null {
  if (next === null || waitsForPath(next)) return null;
  const cost = isBlocked(next) ? next.costoRelleno : next.costo;
  return typeof cost === 'number' && cost > 0 ? cost : null;
}

// A fork offering a single path takes it without asking: the choice to store.
export function onlyPathChoice(result: WalkResult): { fork: string; camino: string } | null {
  const next = result.siguiente;
  if (next === null || next.opciones.length !== 1 || next.bifurcaEn === undefined) return null;
  return { fork: String(next.bifurcaEn), camino: next.opciones[0].id };
}
