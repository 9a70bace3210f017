// The band the scene is drawn in, and how the scrolling pieces fill it.
//
// The drawing is scaled to fit the band, aligned to its bottom centre, and
// what lies beyond the view box shows in the band's free room: a band wider
// than the drawing shows as much again on either side, a taller one more
// above. A scrolling piece is drawn as many times as that room needs at any
// moment of its crossing, so its art meets itself across the whole band and
// never shows where it ends.
// The pieces that move sideways by their own width, or stand across the
// whole drawing, are drawn as strips instead (./strip.ts).

import type { Point } from './read';

// The band in scene units: how many pixels a unit takes, and the room it
// shows from left to right and from top to bottom.
export interface SceneView {
  scale: number;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

// The view of a drawing of `ancho` × `alto` units in a band of `width` ×
// `height` pixels; null while the band has no size.
export function sceneView(ancho: number, alto: number, width: number, height: number): SceneView | null {
  if (!(width > 0 && height > 0 && ancho > 0 && alto > 0)) return null;
  const scale = Math.min(width / ancho, height / alto);
  const side = (width / scale - ancho) / 2;
  return { scale, left: -side, right: ancho + side, top: alto - height / scale, bottom: alto };
}

// At most this many copies of one piece, whatever its size and the band's.
export const MAX_SCROLL_COPIES = 32;

// The copies whose span over a whole crossing can overlap (from, to) on one
// axis: a piece starting at `start`, `size` long, its copy k offset by
// k × `step` and all of them sliding back by one step per crossing. Copy k
// stands at start + (k - t) × step at the moment t (0 to 1) of the crossing.
function axisCopies(start: number, size: number, step: number, from: number, to: number): [number, number] {
  if (step === 0) return [-Infinity, Infinity];
  // Bounds that k must lie strictly between.
  const above = step > 0 ? (from - size - start) / step : (to - start) / step;
  const below = step > 0 ? (to - start) / step + 1 : (from - size - start) / step + 1;
  return [Math.floor(above) + 1, Math.ceil(below) - 1];
}

// The offsets (in copies) at which a scrolling piece is drawn: the piece and
// the copy after it always, and every other copy that comes into the band's
// view at some moment of the crossing, nearest first when there are too many.
export function scrollCopies(
  piece: { x: number; y: number; w: number; h: number },
  second: Point,
  view: SceneView | null,
): number[] {
  let low = 0;
  let high = 1;
  if (view) {
    const [xFirst, xLast] = axisCopies(piece.x - piece.w / 2, piece.w, second.x, view.left, view.right);
    const [yFirst, yLast] = axisCopies(piece.y - piece.h / 2, piece.h, second.y, view.top, view.bottom);
    low = Math.min(0, Math.max(xFirst, yFirst));
    high = Math.max(1, Math.min(xLast, yLast));
  }
  const copies: number[] = [];
  for (let k = 0; k <= 1; k++) copies.push(k);
  for (let distance = 1; copies.length < MAX_SCROLL_COPIES; distance++) {
    const before = -distance;
    const after = 1 + distance;
    if (before < low && after > high) break;
    if (before >= low) copies.push(before);
    if (after <= high && copies.length < MAX_SCROLL_COPIES) copies.push(after);
  }
  return copies.sort((a, b) => a - b);
}
