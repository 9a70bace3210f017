// Where things stand in the scene: along their routes, across the sky by the
// hour, and back and forth on the frame clock.

import { storyDurationMs, storyWaitMs } from '../story-times';
import { num, own, route, text, type Point } from './read';

// The frame clock's tick.
export const FRAME_MS = 450;

// The point at fraction t of a route, straight between its points.
export function pointAt(ruta: readonly Point[], t: number): Point {
  if (ruta.length === 0) return { x: 0, y: 0 };
  if (ruta.length === 1) return { ...ruta[0] };
  const segments = ruta.length - 1;
  const at = Math.min(1, Math.max(0, Number.isFinite(t) ? t : 0)) * segments;
  const k = Math.min(segments - 1, Math.floor(at));
  const f = at - k;
  const a = ruta[k];
  const b = ruta[k + 1];
  return { x: a.x + (b.x - a.x) * f, y: a.y + (b.y - a.y) * f };
}

export const distance = (a: Point, b: Point): number => Math.hypot(a.x - b.x, a.y - b.y);

// How far across its hours a sky piece is, or null outside them. The hours
// may run past midnight.
export function celestialFraction(celestial: unknown, hora: number): number | null {
  const desde = num(own(celestial, 'horaDesde'), NaN);
  const hasta = num(own(celestial, 'horaHasta'), NaN);
  if (Number.isNaN(desde) || Number.isNaN(hasta) || !Number.isFinite(hora)) return null;
  let span = hasta - desde;
  if (span <= 0) span += 24;
  let offset = hora - desde;
  if (offset < 0) offset += 24;
  if (offset > span) return null;
  return span === 0 ? 0 : offset / span;
}

export type ObstacleMode = 'efimero' | 'vaiven' | 'loop';

export interface Obstacle {
  ruta: Point[];
  duracion: number; // seconds
  modo: ObstacleMode;
  tolerancia: number;
  arteColision: unknown; // absent when the piece has none
  esperaMin: number; // seconds
  esperaMax: number;
}

export const DEFAULT_TOLERANCE = 24;

// A piece's moving obstacle, or null when it has none. Any mode but the two
// named ones runs in a loop.
export function readObstacle(piece: unknown): Obstacle | null {
  const o = own(piece, 'obstaculoVivo');
  if (typeof o !== 'object' || o === null || Array.isArray(o)) return null;
  const modo = text(own(o, 'modo'));
  const esperaMin = Math.max(0, num(own(o, 'esperaMin'), 8));
  const arteColision = own(o, 'arteColision');
  return {
    ruta: route(own(o, 'ruta')),
    duracion: num(own(o, 'duracion'), 0),
    modo: modo === 'efimero' || modo === 'vaiven' ? modo : 'loop',
    tolerancia: num(own(o, 'tolerancia'), DEFAULT_TOLERANCE),
    arteColision: arteColision === null ? undefined : arteColision,
    esperaMin,
    esperaMax: Math.max(esperaMin, num(own(o, 'esperaMax'), 20)),
  };
}

// A looping or swinging obstacle's fraction of its route at a frame.
export function obstacleFraction(obstacle: Pick<Obstacle, 'duracion' | 'modo'>, frame: number): number {
  if (!(obstacle.duracion > 0)) return 0;
  const periods = (frame * FRAME_MS) / (obstacle.duracion * 1000);
  const within = periods - Math.floor(periods);
  // Swinging: out over one period, back over the next.
  if (obstacle.modo === 'vaiven' && Math.floor(periods) % 2 === 1) return 1 - within;
  return within;
}

// How long an ephemeral obstacle stays hidden before it shows again, or null
// when it never does.
export function ephemeralWaitMs(
  obstacle: Pick<Obstacle, 'esperaMin' | 'esperaMax'>,
  random: () => number,
): number | null {
  return storyWaitMs(obstacle.esperaMin + random() * (obstacle.esperaMax - obstacle.esperaMin));
}

// How long an ephemeral obstacle takes to cross, or null when it takes no
// time and so never shows. A crossing shorter than a frame would only flip
// the obstacle in and out.
export function ephemeralCrossingMs(obstacle: Pick<Obstacle, 'duracion'>): number | null {
  return obstacle.duracion > 0 ? storyDurationMs(obstacle.duracion, 1000, 0, FRAME_MS) : null;
}

// A shown ephemeral obstacle's fraction of its route, by wall-clock time
// since it showed; null once it has crossed, when it hides.
export function ephemeralFraction(
  obstacle: Pick<Obstacle, 'duracion'>,
  shownAtMs: number,
  nowMs: number,
): number | null {
  const total = ephemeralCrossingMs(obstacle);
  const elapsed = Math.max(0, nowMs - shownAtMs);
  if (total === null || elapsed >= total) return null;
  return elapsed / total;
}

// The fractions of a route (as `pointAt` reads it: each segment an equal
// share) at which a point moving along it comes within `reach` of a fixed
// point or goes out of it again, in order.
export function reachChanges(ruta: readonly Point[], at: Point, reach: number): number[] {
  const segments = ruta.length - 1;
  if (segments < 1 || !(reach >= 0)) return [];
  const changes: number[] = [];
  for (let k = 0; k < segments; k++) {
    const a = ruta[k];
    const b = ruta[k + 1];
    // |a + (b - a) s - at| = reach, for s strictly inside the segment.
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const fx = a.x - at.x;
    const fy = a.y - at.y;
    const qa = dx * dx + dy * dy;
    const qb = 2 * (fx * dx + fy * dy);
    const qc = fx * fx + fy * fy - reach * reach;
    const disc = qb * qb - 4 * qa * qc;
    if (!(qa > 0 && disc > 0)) continue;
    const root = Math.sqrt(disc);
    for (const s of [(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)]) {
      if (s > 0 && s < 1) changes.push((k + s) / segments);
    }
  }
  return changes;
}
