// The journey walk: from the seed, the level and achievements, the story's
// steps and its chosen paths, the nodes walked so far and the next one. It
// stores nothing and reads nothing but its inputs, so every view recomputes
// it whenever they change; earning an object that a skipped anchor needed
// puts that anchor back at its own index and everything after it is walked
// anew.
//
// Every fifth node is an anchor of the story (of the chosen path while the
// walker is on one); an anchor whose objects are not all earned is replaced
// by a generated filler and tried again five nodes later. Generated nodes
// cost steps; anchors cost none; a fork waits for the user's choice.

import type { AnclaCaminoCompilada, AnclaCompilada, CaminoCompilado, ObjetoCompilado, TemaCompilado } from '../pack';
import { generateNode, ListasDeTrabajo, nodeKey, readGenerador, type Generador } from './naming';
import { earnedObjectIds, objetosOf, type EarnInputs } from './objects';

export interface ViajeInputs extends EarnInputs {
  seed: number;
  pasos: number; // the story's journey steps
}

// A path offered at a fork.
export interface OpcionCamino {
  id: string;
  nombre: string;
  descripcion?: string;
  icono?: string;
  arte?: string;
}

export interface ViajeNodo {
  i: number;
  nombre: string;
  relato: string;
  esAncla: boolean;
  requiere: string[];
  costo: number;
  arte?: string;
  desbloquea?: unknown; // anchors only
  bifurca?: CaminoCompilado[]; // spine anchors only
  invitaAjustes?: boolean; // spine anchors only
  caminoId?: string; // while on a fork path
  ensamblado: boolean; // walked
  esSiguiente: boolean;
  faltan: ObjetoCompilado[]; // objects still missing for the next node
  opciones: OpcionCamino[]; // paths offered at the next node
  bifurcaEn?: number; // the spine index of the fork that needs a choice
  costoRelleno?: number; // the cost of the filler walked in place of a blocked next anchor
}

export interface AnclaPendiente {
  nombre: string;
  faltan: ObjetoCompilado[];
}

export interface ViajeResultado {
  visibles: ViajeNodo[]; // the last walked nodes, oldest first, then the next node
  recorridos: number;
  ocultosPrevios: number;
  pasosEnNodo: number; // progress toward the next node
  siguiente: ViajeNodo | null;
  anclaPendiente: AnclaPendiente | null;
}

// A journey has no end: this bounds the work of one walk, whatever the steps.
export const MAX_ITERATIONS = 5000;

// On the spine, or on a fork path: the fork's spine index and the position
// of the path's next anchor.
type Position = { camino: null } | { camino: CaminoCompilado; fork: number; next: number };

const textIds = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((id): id is string => typeof id === 'string') : [];
const once = (ids: string[]) => [...new Set(ids)];

// The paths of a spine anchor; a fork without paths is no fork.
const pathsOf = (node: ViajeNodo): CaminoCompilado[] | null =>
  Array.isArray(node.bifurca) && node.bifurca.length > 0 ? node.bifurca : null;

class Walk {
  readonly earned: Set<string>;
  readonly gen: Generador | null;
  readonly listas: ListasDeTrabajo | null;
  readonly spineAnchors: readonly AnclaCompilada[];
  spine = 0;
  position: Position = { camino: null };

  constructor(
    readonly story: TemaCompilado,
    readonly inputs: ViajeInputs,
  ) {
    this.earned = earnedObjectIds(story, inputs);
    this.gen = readGenerador(story.gen);
    this.listas = this.gen ? new ListasDeTrabajo(this.gen) : null;
    this.spineAnchors = Array.isArray(story.viaje) ? story.viaje : [];
    if (this.listas) for (const o of objetosOf(story)) if (this.earned.has(o.id)) this.listas.add(o.desbloquea);
  }

  // A path whose anchors are all walked leads back to the spine after its fork.
  leavePathIfDone(i: number): void {
    const p = this.position;
    if (i % 5 === 0 && p.camino !== null && p.next >= (p.camino.anclas?.length ?? 0)) {
      this.spine = p.fork + 1;
      this.position = { camino: null };
    }
  }

  node(i: number, forcedFiller: boolean): ViajeNodo | null {
    const p = this.position;
    if (!forcedFiller && i % 5 === 0) {
      const ancla = p.camino !== null ? p.camino.anclas?.[p.next] : this.spineAnchors[this.spine];
      if (ancla) return this.anchorNode(i, ancla, p.camino?.id);
    }
    if (!this.gen || !this.listas) return null;
    const caminoId = p.camino?.id;
    const made = generateNode(nodeKey(this.inputs.seed, this.story.id, i, caminoId), i, this.gen, this.listas);
    return newNode(i, made.nombre, made.relato, false, [], made.costo, made.arte, caminoId);
  }

  anchorNode(i: number, ancla: AnclaCompilada | AnclaCaminoCompilada, caminoId: string | undefined): ViajeNodo {
    const node = newNode(i, ancla.nombre, ancla.relato, true, textIds(ancla.requiere), 0, ancla.arte, caminoId);
    node.desbloquea = ancla.desbloquea;
    if (caminoId === undefined) {
      const { bifurca, invitaAjustes } = ancla as AnclaCompilada;
      if (bifurca !== undefined) node.bifurca = bifurca;
      if (invitaAjustes !== undefined) node.invitaAjustes = invitaAjustes;
    }
    return node;
  }

  unearned(ids: readonly string[]): string[] {
    return ids.filter((id) => !this.earned.has(id));
  }

  // What the first anchors of a fork's paths still need, when every path is
  // closed by it; else nothing.
  closedForkNeeds(node: ViajeNodo): string[] {
    const paths = pathsOf(node);
    if (!paths) return [];
    const needs = paths.map((p) => this.unearned(textIds(p.anclas?.[0]?.requiere)));
    return needs.every((n) => n.length > 0) ? needs.flat() : [];
  }

  chosenPath(node: ViajeNodo): CaminoCompilado | null {
    const paths = pathsOf(node);
    const caminos = this.inputs.caminos;
    const key = String(this.spine);
    const choice = Object.hasOwn(caminos, key) ? caminos[key] : undefined;
    return paths?.find((p) => p.id === choice) ?? null;
  }

  records(ids: readonly string[]): ObjetoCompilado[] {
    const objetos = objetosOf(this.story);
    return once([...ids]).flatMap((id) => objetos.find((o) => o.id === id) ?? []);
  }

  // A walked anchor: what it unlocks, and where it leads.
  pass(node: ViajeNodo): void {
    this.listas?.add(node.desbloquea);
    const p = this.position;
    if (p.camino !== null) {
      this.position = { ...p, next: p.next + 1 };
      return;
    }
    const path = this.chosenPath(node);
    if (path) {
      this.listas?.add(path.desbloquea);
      this.position = { camino: path, fork: this.spine, next: 0 };
    } else {
      this.spine += 1;
    }
  }
}

// Built as one literal: a walk makes thousands of nodes.
function newNode(
  i: number,
  nombre: string,
  relato: string,
  esAncla: boolean,
  requiere: string[],
  costo: number,
  arte: string | undefined,
  caminoId: string | undefined,
): ViajeNodo {
  return {
    i,
    nombre,
    relato,
    esAncla,
    requiere,
    costo,
    arte,
    caminoId,
    ensamblado: true,
    esSiguiente: false,
    faltan: [],
    opciones: [],
  };
}

const opcion = (p: CaminoCompilado): OpcionCamino => ({
  id: p.id,
  nombre: p.nombre,
  descripcion: p.descripcion,
  icono: p.icono,
  arte: p.arte,
});

// The visible count is how many walked nodes to return (all of them for Infinity).
export function walkViaje(story: TemaCompilado, inputs: ViajeInputs, visible = 3): ViajeResultado {
  const walk = new Walk(story, inputs);
  const walked: ViajeNodo[] = [];
  // A stored count that is not a number walks nothing rather than everything.
  let steps = inputs.pasos > 0 ? inputs.pasos : 0;
  let pending: AnclaPendiente | null = null;
  let i = 0;

  for (let iteration = 0; ; iteration++) {
    walk.leavePathIfDone(i);
    if (iteration === MAX_ITERATIONS) break;
    let node = walk.node(i, false);
    if (!node) break;
    if (node.esAncla) {
      // The first node is walked whatever it requires.
      const missing = i === 0 ? [] : once([...walk.unearned(node.requiere), ...walk.closedForkNeeds(node)]);
      if (missing.length > 0) {
        pending = { nombre: node.nombre, faltan: walk.records(missing) };
        node = walk.node(i, true);
        if (!node) break;
      } else if (pathsOf(node) && !walk.chosenPath(node)) {
        break;
      }
    }
    if (!node.esAncla && i > 0) {
      if (node.costo > steps) break;
      steps -= node.costo;
    }
    walked.push(node);
    if (node.esAncla) walk.pass(node);
    i += 1;
  }

  const siguiente = nextNode(walk, i);
  const count = Number.isNaN(visible) ? 3 : Math.max(0, Math.min(walked.length, Math.floor(visible)));
  const visibles = walked.slice(walked.length - count);
  if (siguiente) visibles.push(siguiente);
  return {
    visibles,
    recorridos: walked.length,
    ocultosPrevios: walked.length - count,
    pasosEnNodo: steps,
    siguiente,
    anclaPendiente: siguiente?.esAncla ? null : pending,
  };
}

// The node where the walk stopped, with what it is waiting for.
function nextNode(walk: Walk, i: number): ViajeNodo | null {
  const node = walk.node(i, false);
  if (!node) return null;
  node.ensamblado = false;
  node.esSiguiente = true;
  if (!node.esAncla) return node;
  // The first node is walked whatever it requires, so it never waits for objects.
  let missing = i === 0 ? [] : walk.unearned(node.requiere);
  if (i > 0 && missing.length === 0) missing = walk.closedForkNeeds(node);
  node.faltan = walk.records(missing);
  const paths = pathsOf(node);
  if (missing.length === 0 && paths && !walk.chosenPath(node)) {
    node.opciones = paths.map(opcion);
    node.bifurcaEn = walk.spine;
  }
  if (missing.length > 0) {
    const filler = walk.node(i, true);
    if (filler) node.costoRelleno = filler.costo;
  }
  return node;
}

// How many anchors the walk has reached, the next node included when it is
// one: what a story's conditions count as `nodo`.
export function countAnchorsReached(story: TemaCompilado, inputs: ViajeInputs): number {
  return walkViaje(story, inputs, Infinity).visibles.filter((n) => n.esAncla).length;
}
