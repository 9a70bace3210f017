// The journey map of Crónica: how many walked nodes it shows, and where each
// node, curve, step dot, fog mark and the walker go. Every device draws the
// same map for the same journey, because each node's place comes from the
// journey's own seeded hash and generator over the seed, the story and the
// node's index.

import type { ObjetoCompilado } from '../pack';
import type { Point } from '../scene/read';
import { isBlocked, stepsTarget, waitsForPath, type WalkNode, type WalkResult } from '../scene/walk';

export const MAP_WIDTH = 520;
const CENTRE = 260;
const MIN_X = 80;
const MAX_X = 440;
const FIRST_Y = 48;
const WALKED_GAP = 92;
const NEXT_GAP = 174;
const BOTTOM = 65;
// The walker figure, drawn standing on its point.
const WALKER = 36;
// Room between a node's outline and what is drawn beside it.
const CLEAR = 6;
const LABEL_GAP = 30;
const IMAGE_HALF = 26;

// How many walked nodes fit the window: one per 95 px beyond the rest of the
// screen, 3 to 7.
export function visibleCount(windowHeight: number): number {
  const n = Math.round((windowHeight - 430) / 95);
  return Number.isFinite(n) ? Math.min(7, Math.max(3, n)) : 3;
}

// The count of a second walk that leaves room for the line under the map (a
// pending anchor, or paths to choose), or null when the first walk stands.
export function secondWalkCount(result: WalkResult, count: number, showAll: boolean): number | null {
  if (showAll || (result.anclaPendiente === null && !waitsForPath(result.siguiente))) return null;
  return Math.max(1, count - 1);
}

export type MapNodeKind =
  | 'imagen' // the node's own picture, greyed while not walked
  | 'ancla' // a walked anchor: an accent disc with a star
  | 'paso' // a walked generated node: a smaller disc
  | 'bloqueado' // a next anchor waiting for objects: dashed, with a grey star
  | 'siguiente'; // any other next node: an outlined circle

export interface MapNode extends Point {
  node: WalkNode;
  lado: -1 | 1; // the side of the centre line it leans to
  kind: MapNodeKind;
  radius: number; // of the disc or circle; 0 for a picture (drawn 52 × 52)
  ring: number | null; // the outline around the last walked node
  // The name starts beside the node on the centre line's side and runs toward it.
  label: { x: number; anchor: 'start' | 'end'; hidden: boolean };
}

export interface MapCurve {
  from: Point;
  c1: Point;
  c2: Point;
  to: Point;
  walked: boolean; // solid into a walked node, dotted into the next one
}

export interface StepDots {
  dots: Array<Point & { filled: boolean }>;
  // "4/9 steps", or while objects are missing the steps gathered meanwhile.
  label: Point & { pasos: number; total: number; waiting: boolean };
}

export type FogMark = { kind: 'niebla' } | { kind: 'objeto'; objeto: ObjetoCompilado };

export interface FogBranch {
  side: 'dentro' | 'fuera'; // toward the centre line, or away from it
  mark: Point & FogMark;
}

export interface MapLayout {
  width: number;
  height: number;
  nodes: MapNode[];
  curves: MapCurve[];
  steps: StepDots | null;
  // The short dotted lead above the first node while earlier nodes are hidden.
  fogAbove: (Point & { toward: -1 | 1 }) | null;
  branches: FogBranch[];
  // Where the walker figure stands (the middle of its feet).
  walker: Point | null;
  // Steps still to gather before the next node, when steps lead to it.
  stepsLeft: number | null;
}

export interface MapDeps {
  hash: (text: string) => number;
  rng: (seed: number) => () => number;
  // Whether a node's picture resolves.
  hasImage: (node: WalkNode) => boolean;
}

export function cubicAt(c: MapCurve, t: number): Point {
  const u = 1 - t;
  const a = u * u * u;
  const b = 3 * u * u * t;
  const d = 3 * u * t * t;
  const e = t * t * t;
  return {
    x: a * c.from.x + b * c.c1.x + d * c.c2.x + e * c.to.x,
    y: a * c.from.y + b * c.c1.y + d * c.c2.y + e * c.to.y,
  };
}

function nodeKind(node: WalkNode, image: boolean): { kind: MapNodeKind; radius: number } {
  if (image) return { kind: 'imagen', radius: 0 };
  if (node.ensamblado) return node.esAncla ? { kind: 'ancla', radius: 17 } : { kind: 'paso', radius: 13 };
  return isBlocked(node) ? { kind: 'bloqueado', radius: 17 } : { kind: 'siguiente', radius: 13 };
}

// How far from a node's centre its drawing reaches: its ring, else its
// picture or disc.
const outline = (ring: number | null, body: number) => Math.max(ring ?? 0, body);

// The walker stands where it is unless its figure would cover the node it
// left (its picture, disc or ring): then it stands beside that node, on the
// side away from the centre line, where no name is written.
function besideNode(at: Point, node: MapNode): Point {
  const reach = outline(node.ring, node.kind === 'imagen' ? IMAGE_HALF : node.radius) + 2;
  const half = WALKER / 2;
  const dx = Math.max(at.x - half - node.x, 0, node.x - (at.x + half));
  const dy = Math.max(at.y - WALKER - node.y, 0, node.y - at.y);
  if (dx * dx + dy * dy > reach * reach) return at;
  return { x: node.x + node.lado * (reach + CLEAR / 2 + half), y: at.y };
}

export function mapLayout(result: WalkResult, seed: number, storyId: string, deps: MapDeps): MapLayout {
  const key = (part: string, i: number) => deps.hash(`${seed}:${storyId}:${part}:${i}`);
  const returned = result.visibles;
  const next = result.siguiente;
  const lastWalked =
    next !== null
      ? returned.length >= 2
        ? returned[returned.length - 2]
        : null
      : (returned[returned.length - 1] ?? null);

  let side: -1 | 1 = -1;
  let y = FIRST_Y;
  const nodes = returned.map((node, k): MapNode => {
    const draw = deps.rng(key('geo', node.i));
    if (draw() < 0.78) side = side === -1 ? 1 : -1;
    const offset = 70 + 130 * draw();
    const x = Math.min(MAX_X, Math.max(MIN_X, CENTRE + side * offset + (draw() - 0.5) * 26));
    if (k > 0) y += node.ensamblado ? WALKED_GAP : NEXT_GAP;
    const image = deps.hasImage(node);
    const kind = nodeKind(node, image);
    const ring = node === lastWalked ? (image ? 32 : 24) : null;
    // A name starts clear of the node's outline, however large the picture or its ring.
    const gap = Math.max(LABEL_GAP, outline(ring, image ? IMAGE_HALF : kind.radius) + CLEAR);
    return {
      node,
      x,
      y,
      lado: side,
      ...kind,
      ring,
      label: { x: x - side * gap, anchor: side === 1 ? 'end' : 'start', hidden: !node.ensamblado },
    };
  });

  const curves = nodes.slice(1).map((to, k): MapCurve => {
    const from = nodes[k];
    const bulge = (deps.rng(key('bulge', from.node.i))() - 0.5) * 90;
    const d = to.y - from.y;
    return {
      from: { x: from.x, y: from.y },
      c1: { x: from.x + bulge, y: from.y + 0.45 * d },
      c2: { x: to.x - bulge, y: to.y - 0.45 * d },
      to: { x: to.x, y: to.y },
      walked: to.node.ensamblado,
    };
  });

  const target = stepsTarget(next);
  const pasos = Math.max(0, Math.floor(result.pasosEnNodo));
  let steps: StepDots | null = null;
  const lastIndex = lastWalked === null ? -1 : returned.indexOf(lastWalked);
  const approach = next !== null && lastIndex >= 0 ? curves[lastIndex] : undefined;
  if (target !== null && next !== null && approach !== undefined) {
    const cost = Math.floor(target);
    const dots = Array.from({ length: cost }, (_, k) => ({
      ...cubicAt(approach, (k + 1) / (cost + 1)),
      filled: k < pasos,
    }));
    const at = cubicAt(approach, 0.62);
    steps = {
      dots,
      label: { x: at.x + 30, y: at.y, pasos: result.pasosEnNodo, total: cost, waiting: isBlocked(next) },
    };
  }

  const first = nodes[0];
  const last = nodes[nodes.length - 1];
  const branches: FogBranch[] = [];
  if (last !== undefined) {
    const mark = (s: 1 | -1) => ({ x: last.x + s * last.lado * 70, y: last.y + 44 });
    branches.push({ side: 'dentro', mark: { ...mark(-1), kind: 'niebla' } });
    if (isBlocked(last.node) || waitsForPath(last.node)) {
      const missing = last.node.faltan[0];
      branches.push({
        side: 'fuera',
        mark: { ...mark(1), ...(missing ? { kind: 'objeto', objeto: missing } : { kind: 'niebla' }) },
      });
    }
  }

  const walkerNode = lastWalked === null ? null : nodes[lastIndex];
  const lit = steps?.dots.filter((d) => d.filled) ?? [];
  const dot = lit[lit.length - 1];
  // With no step lit it stands at the node, its figure level with it.
  const at = dot ? { x: dot.x, y: dot.y } : walkerNode ? { x: walkerNode.x, y: walkerNode.y + WALKER / 2 } : null;
  const walker = at && walkerNode ? besideNode(at, walkerNode) : null;

  return {
    width: MAP_WIDTH,
    height: (last?.y ?? FIRST_Y) + BOTTOM,
    nodes,
    curves,
    steps,
    fogAbove:
      result.ocultosPrevios > 0 && first !== undefined
        ? { x: first.x, y: first.y, toward: first.lado === 1 ? -1 : 1 }
        : null,
    branches,
    walker,
    stepsLeft:
      next !== null && target !== null && !isBlocked(next) ? Math.max(0, next.costo - result.pasosEnNodo) : null,
  };
}
