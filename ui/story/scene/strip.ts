// The scene's bands as strips: a piece that spans the drawing's whole width,
// or that scrolls sideways by its own width, is drawn as one picture of its
// art repeated side by side across the band, so it meets the window's edges
// at any width and its copies join without a seam. The view paints a strip
// once, from its art at the size it shows, and moves it whole, so a step of
// a scrolling band costs the web view a copy of pixels rather than a
// drawing of the art.
//
// Every strip moves on one beat, a third of the frame clock's tick, by a
// whole number of device pixels a step, and the beat starts on the page's
// timeline at 0: the bands and the walking character change in the same
// drawing of the page, a few times a second.

import type { SceneView } from './band';
import { FRAME_MS } from './geometry';
import type { DrawnPiece } from './layout';

// The bands' beat.
export const BEAT_MS = FRAME_MS / 3;

// Whether a drawn piece is drawn as a strip: it scrolls sideways by exactly
// its own width, or stands still across the drawing's whole width.
export function isStrip(piece: Pick<DrawnPiece, 'x' | 'w' | 'scroll'>, ancho: number): boolean {
  const s = piece.scroll;
  if (s) return s.second.y === 0 && Math.abs(s.second.x) === piece.w;
  return piece.x - piece.w / 2 <= 0 && piece.x + piece.w / 2 >= ancho;
}

export interface StripMotion {
  shift: number; // CSS px moved over one crossing, negative to the left
  steps: number;
  seconds: number; // one crossing, a whole number of beats
  beats: number; // beats per step
}

export interface StripPlan {
  tile: number; // device px of one copy, across
  tileHeight: number; // device px
  copies: number;
  // Where the strip stands in the band, in CSS px from its top left corner.
  left: number;
  top: number;
  width: number;
  height: number;
  motion: StripMotion | null;
}

const mod = (n: number, m: number) => ((n % m) + m) % m;

// How a piece is drawn as a strip in a band of `width` × `height` CSS px
// showing `view`, at `dpr` device pixels a CSS pixel.
export function stripPlan(
  piece: Pick<DrawnPiece, 'x' | 'y' | 'w' | 'h' | 'scroll'>,
  view: SceneView,
  band: { width: number; height: number },
  dpr: number,
): StripPlan {
  const ratio = dpr > 0 && Number.isFinite(dpr) ? dpr : 1;
  const natural = piece.w * view.scale * ratio;
  const s = piece.scroll;
  // Device px a step: about what the band moves in a beat, at least one.
  const perBeat = s ? (natural / s.duracion) * (BEAT_MS / 1000) : 0;
  const stepPx = Math.max(1, Math.round(perBeat));
  // A copy's width is a whole number of steps, so a crossing ends where it began.
  const tile = Math.max(stepPx, stepPx * Math.round(natural / stepPx));
  const tileHeight = Math.max(1, Math.round(piece.h * view.scale * ratio));
  const tileCss = tile / ratio;
  const snap = (v: number) => Math.round(v * ratio) / ratio;
  // Where a copy's left edge falls, modulo a copy.
  const phase = mod(snap((piece.x - piece.w / 2 - view.left) * view.scale), tileCss);
  const direction = s ? Math.sign(s.second.x) : 0;
  // Room for the whole crossing: a copy more ahead of a strip moving left,
  // behind one moving right.
  const left = phase - tileCss * (direction < 0 ? 2 : 1);
  const right = band.width + (direction > 0 ? tileCss : 0);
  const copies = Math.max(1, Math.ceil((right - left) / tileCss - 1e-9));
  let motion: StripMotion | null = null;
  if (s) {
    const steps = tile / stepPx;
    // Slow bands step every few beats.
    const beats = Math.max(1, Math.round((s.duracion * 1000) / steps / BEAT_MS));
    motion = { shift: -direction * tileCss, steps, beats, seconds: (steps * beats * BEAT_MS) / 1000 };
  }
  return {
    tile,
    tileHeight,
    copies,
    left,
    top: snap((piece.y - piece.h / 2 - view.top) * view.scale),
    width: (copies * tile) / ratio,
    height: tileHeight / ratio,
    motion,
  };
}

// The steps of a crossing of `seconds` on the beat, for a scrolling piece
// that is not a strip.
export const beatSteps = (seconds: number): number => Math.max(1, Math.round((seconds * 1000) / BEAT_MS));

// The delay (negative, in seconds) that puts an endless animation of
// `seconds` where it would stand had it started at 0 on the page's timeline,
// now at `nowMs` on it: every strip then steps at the same moments.
export function alignedDelay(seconds: number, nowMs: number): number {
  if (!(seconds > 0) || !Number.isFinite(nowMs)) return 0;
  return -mod(nowMs / 1000, seconds);
}

// The scene as it is stacked: runs of pieces and characters drawn in one
// picture, each strip on its own, and the event where it flies.
export type SceneLayer<T> =
  | { kind: 'strip'; key: string; piece: DrawnPiece }
  | { kind: 'drawing'; key: string; items: T[] }
  | { kind: 'event'; key: string };

export function sceneLayers<T extends { kind: string; index: number }>(
  order: readonly T[],
  ancho: number,
): SceneLayer<T>[] {
  const layers: SceneLayer<T>[] = [];
  for (const d of order) {
    const key = `${d.kind}:${d.index}`;
    if (d.kind === 'pieza' && isStrip(d as unknown as DrawnPiece, ancho)) {
      layers.push({ kind: 'strip', key, piece: d as unknown as DrawnPiece });
    } else if (d.kind === 'evento') {
      layers.push({ kind: 'event', key });
    } else {
      const last = layers[layers.length - 1];
      if (last?.kind === 'drawing') last.items.push(d);
      else layers.push({ kind: 'drawing', key, items: [d] });
    }
  }
  return layers;
}
