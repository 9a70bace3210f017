// The generated part of a journey: names, texts, costs and images of the
// nodes between anchors, drawn from the story's generator (`gen`). Each node
// draws from its own key, so a node never depends on how many numbers the
// nodes before it used; only the lists it draws from grow along a walk.
//
// The generator is story data that no check looks inside beyond its
// patterns: a pattern or list entry that is not a text reads as the empty
// text, keeping the positions of the others (the lists of some stories pair
// up by position), and a list that is not a list is missing.

import { pickAmong, viajeHash, viajeRng, type Draw } from './rng';

export type Listas = Map<string, readonly string[]>;

export interface Generador {
  nombre: readonly string[]; // name patterns
  relato: readonly string[]; // text patterns
  nombreListas: Listas;
  relatoListas: Listas;
  arte: readonly (string | undefined)[];
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const texts = (v: unknown): string[] => (Array.isArray(v) ? v.map((e) => (typeof e === 'string' ? e : '')) : []);
const member = (record: unknown, key: string): unknown =>
  isRecord(record) && Object.hasOwn(record, key) ? record[key] : undefined;

// List name -> texts, from a story's `listas` or an unlock's additions.
export function readListas(value: unknown): Listas {
  const out: Listas = new Map();
  if (!isRecord(value)) return out;
  for (const [name, list] of Object.entries(value)) if (Array.isArray(list)) out.set(name, texts(list));
  return out;
}

// The story's generator, or null when it has none that can name a node.
export function readGenerador(gen: unknown): Generador | null {
  const nombre = texts(member(member(gen, 'nombre'), 'patrones'));
  const relato = texts(member(member(gen, 'relato'), 'patrones'));
  if (nombre.length === 0 || relato.length === 0) return null;
  const arte = member(gen, 'arte');
  return {
    nombre,
    relato,
    nombreListas: readListas(member(member(gen, 'nombre'), 'listas')),
    relatoListas: readListas(member(member(gen, 'relato'), 'listas')),
    arte: Array.isArray(arte) ? arte.map((a) => (typeof a === 'string' ? a : undefined)) : [],
  };
}

// The lists one walk draws from: the story's own, grown by what earned
// objects, walked anchors and chosen paths unlock. An addition goes to the
// name lists and to the text lists alike.
export class ListasDeTrabajo {
  readonly nombre: Listas;
  readonly relato: Listas;

  constructor(gen: Generador) {
    this.nombre = new Map(gen.nombreListas);
    this.relato = new Map(gen.relatoListas);
  }

  add(additions: unknown): void {
    for (const [name, list] of readListas(additions)) {
      if (list.length === 0) continue;
      // The story's own lists are shared by every walk: grow copies.
      for (const listas of [this.nombre, this.relato]) listas.set(name, [...(listas.get(name) ?? []), ...list]);
    }
  }
}

// A pattern with each {list} placeholder replaced, left to right, by an
// element of that list. One node draws one index per list name and keeps it
// for every later placeholder of that name, in its name and its text alike.
// A placeholder whose list is missing or empty shows the bare name and draws
// nothing.
export function fillPattern(pattern: string, listas: Listas, remembered: Map<string, number>, draw: Draw): string {
  const element = (name: string) => {
    const list = listas.get(name);
    if (!list || list.length === 0) return name;
    let index = remembered.get(name);
    if (index === undefined || index >= list.length) {
      index = pickAmong(draw, list.length);
      remembered.set(name, index);
    }
    return list[index];
  };
  // One pass: a placeholder is the text between a "{" and the next "}" with
  // no brace between them; anything else stays as written.
  let out = '';
  let literalFrom = 0;
  let open = -1;
  for (let k = 0; k < pattern.length; k++) {
    const ch = pattern[k];
    if (ch === '{') open = k;
    else if (ch === '}' && open >= 0) {
      if (k > open + 1) {
        out += pattern.slice(literalFrom, open) + element(pattern.slice(open + 1, k));
        literalFrom = k + 1;
      }
      open = -1;
    }
  }
  return out + pattern.slice(literalFrom);
}

export interface NodoGenerado {
  nombre: string;
  relato: string;
  costo: number;
  arte: string | undefined;
}

// The key a generated node draws from; on a fork path the path's id is part
// of it, so the two paths of a fork look different.
export function nodeKey(seed: number, storyId: string, i: number, caminoId?: string): string {
  return caminoId === undefined ? `${seed}:${storyId}:${i}` : `${seed}:${storyId}:${caminoId}:${i}`;
}

// The draws come in a fixed order: name pattern, name, text pattern, text,
// cost, image.
export function generateNode(key: string, i: number, gen: Generador, listas: ListasDeTrabajo): NodoGenerado {
  const draw = viajeRng(viajeHash(key));
  const remembered = new Map<string, number>();
  const nombre = fillPattern(gen.nombre[pickAmong(draw, gen.nombre.length)], listas.nombre, remembered, draw);
  const relato = fillPattern(gen.relato[pickAmong(draw, gen.relato.length)], listas.relato, remembered, draw);
  // Later nodes cost more, up to a ceiling.
  const costo = Math.min(15, 7 + Math.floor(i / 3)) + pickAmong(draw, 4);
  const arte = gen.arte.length > 0 ? gen.arte[pickAmong(draw, gen.arte.length)] : undefined;
  return { nombre, relato, costo, arte };
}
