// How scene events move, and how the scrolling bands slide, as keyframes of
// plain numbers. The page installs generated keyframes rule by rule through
// the style sheet's object model, and every text it hands the sheet is built
// here from numbers and from names of our own: nothing a story wrote ever
// becomes style text.

export interface Keyframe {
  offset: number; // 0 to 1 of the duration
  left?: number; // % of the band's width
  top?: number; // % of the band's height
  // The transform: translation in px (scene units for pieces), turn in degrees.
  x?: number;
  y?: number;
  rotate?: number;
  scale?: number;
  opacity?: number;
}

export type Easing = 'linear' | 'ease-in-out';

export type Motion =
  // `mirror`: the image faces the other way (it flies left to right).
  | { kind: 'keyframes'; frames: Keyframe[]; easing: Easing; mirror: boolean }
  // The story's own keyframes of that name, checked to be among its animations.
  | { kind: 'story'; name: string; easing: 'ease-in-out' };

// Events cross from just beyond one edge to just beyond the other.
const RIGHT_EDGE = 108;
const LEFT_EDGE = -12;

const across = (t: number, leftToRight: boolean) =>
  leftToRight ? LEFT_EDGE + (RIGHT_EDGE - LEFT_EDGE) * t : RIGHT_EDGE - (RIGHT_EDGE - LEFT_EDGE) * t;

// Straight across at its height, fading in and out over the first and last 12 %.
export function flightMotion(top: number, leftToRight: boolean): Motion {
  return {
    kind: 'keyframes',
    easing: 'linear',
    mirror: leftToRight,
    frames: [
      { offset: 0, left: across(0, leftToRight), top, opacity: 0 },
      { offset: 0.12, opacity: 0.85 },
      { offset: 0.88, opacity: 0.85 },
      { offset: 1, left: across(1, leftToRight), top, opacity: 0 },
    ],
  };
}

// Diagonally from the lower right to the upper left.
export function crossingMotion(): Motion {
  return {
    kind: 'keyframes',
    easing: 'ease-in-out',
    mirror: false,
    frames: [
      { offset: 0, left: RIGHT_EDGE, top: 82, opacity: 0 },
      { offset: 0.12, opacity: 0.8 },
      { offset: 0.88, opacity: 0.8 },
      { offset: 1, left: LEFT_EDGE, top: 4, opacity: 0 },
    ],
  };
}

const WOBBLE_PX = 15;
const WOBBLE_TURNS = 3;
const LOOP_CHANCE = 0.3;
const LOOP_LENGTH = 0.15;
const LOOP_RADIUS = 25;

// An erratic flight, drawn anew for each appearance: across with a wobble,
// and now and then a loop. Draws: whether it loops, then where the loop starts.
export function erraticMotion(top: number, leftToRight: boolean, random: () => number): Motion {
  const loopStart = random() < LOOP_CHANCE ? 0.2 + random() * 0.45 : null;
  const offsets = Array.from({ length: 21 }, (_, k) => k / 20);
  if (loopStart !== null) {
    for (let q = 0; q <= 4; q++) offsets.push(loopStart + (LOOP_LENGTH * q) / 4);
  }
  // A loop keyframe that falls on a 5 % one is the same keyframe.
  const unique = [...new Set(offsets.map((t) => Math.round(t * 1e6) / 1e6))].sort((a, b) => a - b);
  const side = leftToRight ? -1 : 1;
  return {
    kind: 'keyframes',
    easing: 'linear',
    mirror: leftToRight,
    frames: unique.map((t) => {
      // The loop's angle: none before it, a full turn during it, kept after it.
      const turn = loopStart === null ? 0 : Math.min(1, Math.max(0, (t - loopStart) / LOOP_LENGTH));
      const angle = 2 * Math.PI * turn;
      const opacity = t < 0.1 ? (0.85 * t) / 0.1 : t > 0.9 ? (0.85 * (1 - t)) / 0.1 : 0.85;
      return {
        offset: t,
        left: across(t, leftToRight),
        top,
        x: side * LOOP_RADIUS * Math.sin(angle),
        y: WOBBLE_PX * Math.sin(2 * Math.PI * WOBBLE_TURNS * t) + LOOP_RADIUS * (1 - Math.cos(angle)),
        // A mirrored flight turns the other way round.
        rotate: side * 360 * turn,
        opacity,
      };
    }),
  };
}

// In place, growing in and fading to 0.9 over the first 20 %, and back over the last.
export function appearMotion(top: number, left: number): Motion {
  return {
    kind: 'keyframes',
    easing: 'ease-in-out',
    mirror: false,
    frames: [
      { offset: 0, top, left, scale: 0.8, opacity: 0 },
      { offset: 0.2, top, left, scale: 1, opacity: 0.9 },
      { offset: 0.8, top, left, scale: 1, opacity: 0.9 },
      { offset: 1, top, left, scale: 0.8, opacity: 0 },
    ],
  };
}

// --- An event's flight in steps ---

// An event moves a step this often: as a film does, a third of the page's
// redrawing a flight would cost at every refresh.
export const EVENT_STEP_MS = 1000 / 24;

const PROPERTIES = ['left', 'top', 'x', 'y', 'rotate', 'scale', 'opacity'] as const;

// CSS's ease-in-out, cubic-bezier(0.42, 0, 0.58, 1), at u in [0, 1].
function easeInOut(u: number): number {
  // Solve x(s) = u for s by bisection (x is increasing), then answer y(s).
  const bezier = (s: number, p1: number, p2: number) =>
    3 * (1 - s) * (1 - s) * s * p1 + 3 * (1 - s) * s * s * p2 + s * s * s;
  let lo = 0;
  let hi = 1;
  for (let k = 0; k < 30; k++) {
    const mid = (lo + hi) / 2;
    if (bezier(mid, 0.42, 0.58) < u) lo = mid;
    else hi = mid;
  }
  return bezier((lo + hi) / 2, 0, 1);
}

// A property's value at `t` as the page would draw it: between the two
// keyframes around it that give the property, through the motion's easing
// over that stretch; held before the first and after the last.
function valueAt(
  frames: readonly Keyframe[],
  key: (typeof PROPERTIES)[number],
  t: number,
  easing: Easing,
): number | undefined {
  const given = frames.filter((f) => f[key] !== undefined);
  if (given.length === 0) return undefined;
  if (t <= given[0].offset) return given[0][key];
  for (let k = 1; k < given.length; k++) {
    const a = given[k - 1];
    const b = given[k];
    if (t <= b.offset) {
      const span = b.offset - a.offset;
      const u = span > 0 ? (t - a.offset) / span : 1;
      const eased = easing === 'ease-in-out' ? easeInOut(u) : u;
      return (a[key] as number) + ((b[key] as number) - (a[key] as number)) * eased;
    }
  }
  return given[given.length - 1][key];
}

// The motion's keyframes taken every step of `stepMs` over `durationMs`, to
// be held from one to the next (a step-end timing): the same path, drawn a
// step at a time.
export function steppedFrames(
  frames: readonly Keyframe[],
  easing: Easing,
  durationMs: number,
  stepMs = EVENT_STEP_MS,
): Keyframe[] {
  const steps = Math.max(1, Math.min(4096, Math.round(durationMs / stepMs)));
  return Array.from({ length: steps + 1 }, (_, k) => {
    const offset = k / steps;
    const frame: Keyframe = { offset };
    for (const key of PROPERTIES) {
      const v = valueAt(frames, key, offset, easing);
      if (v !== undefined) frame[key] = v;
    }
    return frame;
  });
}

export interface ScrollMotion {
  frames: Keyframe[];
  duracion: number; // seconds, linear and endless
}

// Both copies of a scrolling piece slide by one copy's offset per crossing.
export function scrollMotion(scroll: { duracion: number; to: { x: number; y: number } }): ScrollMotion {
  return {
    duracion: scroll.duracion,
    frames: [
      { offset: 0, x: 0, y: 0 },
      { offset: 1, x: scroll.to.x, y: scroll.to.y },
    ],
  };
}

// --- The story's own keyframes ---

const IDENTIFIER = /^[a-zA-Z_-][\w-]*$/;
const KEYFRAMES_NAME = /@keyframes\s+([a-zA-Z_-][\w-]*)/g;

// The name of one of the story's keyframes, or null when the name is not
// one that its animations define.
export function storyAnimation(name: unknown, animaciones: unknown): string | null {
  if (typeof name !== 'string' || !IDENTIFIER.test(name) || typeof animaciones !== 'string') return null;
  for (const m of animaciones.matchAll(KEYFRAMES_NAME)) if (m[1] === name) return name;
  return null;
}

// --- Into the style sheet ---

export type GeneratedKind = 'vuelo' | 'vueloerr' | 'cruza' | 'aparece' | 'scroll' | 'ruta';

// Generated keyframes are named by their kind and a number of the page's.
const GENERATED_NAME = /^escena-(vuelo|vueloerr|cruza|aparece|scroll|ruta)-[0-9]+$/;

export function keyframesName(kind: GeneratedKind, n: number): string {
  return `escena-${kind}-${Math.max(0, Math.floor(Number.isFinite(n) ? n : 0))}`;
}

// A number as the style sheet reads it; anything but a finite number is 0,
// and the size is kept within what a layout could use.
function cssNumber(v: number): string {
  if (!Number.isFinite(v)) return '0';
  const r = Math.round(Math.min(1e6, Math.max(-1e6, v)) * 1000) / 1000;
  return String(r === 0 ? 0 : r);
}

export function keyframeSelector(offset: number): string {
  return `${cssNumber(Math.min(1, Math.max(0, offset)) * 100)}%`;
}

export function keyframeDeclarations(k: Keyframe): string {
  const parts: string[] = [];
  if (k.left !== undefined) parts.push(`left: ${cssNumber(k.left)}%`);
  if (k.top !== undefined) parts.push(`top: ${cssNumber(k.top)}%`);
  if (k.x !== undefined || k.y !== undefined || k.rotate !== undefined || k.scale !== undefined) {
    parts.push(
      `transform: translate(${cssNumber(k.x ?? 0)}px, ${cssNumber(k.y ?? 0)}px) rotate(${cssNumber(k.rotate ?? 0)}deg) scale(${cssNumber(k.scale ?? 1)})`,
    );
  }
  if (k.opacity !== undefined) parts.push(`opacity: ${cssNumber(k.opacity)}`);
  return parts.join('; ');
}

// What the page's style sheet offers for this.
export interface KeyframesSheet {
  readonly cssRules: ArrayLike<unknown>;
  insertRule(rule: string, index?: number): number;
  deleteRule(index: number): void;
}

interface KeyframesRule {
  readonly name: string;
  appendRule(rule: string): void;
}

const isKeyframesRule = (r: unknown): r is KeyframesRule =>
  typeof r === 'object' && r !== null && typeof (r as KeyframesRule).appendRule === 'function';

// Adds keyframes of ours to the sheet: an empty rule, then one keyframe at a time.
export function installKeyframes(sheet: KeyframesSheet, name: string, frames: readonly Keyframe[]): void {
  if (!GENERATED_NAME.test(name)) throw new Error(`not a generated keyframes name: ${name}`);
  const at = sheet.insertRule(`@keyframes ${name} {}`, sheet.cssRules.length);
  const rule = sheet.cssRules[at];
  if (!isKeyframesRule(rule)) return;
  for (const k of frames) rule.appendRule(`${keyframeSelector(k.offset)} { ${keyframeDeclarations(k)} }`);
}

export function removeKeyframes(sheet: KeyframesSheet, name: string): void {
  for (let i = sheet.cssRules.length - 1; i >= 0; i--) {
    const rule = sheet.cssRules[i];
    if (isKeyframesRule(rule) && rule.name === name) sheet.deleteRule(i);
  }
}

// An ephemeral obstacle's crossing of its route by wall-clock time: its
// centre at each point, the points evenly spread over the duration. A route
// of one point holds it to the end: a missing last keyframe would slide the
// obstacle back to the scene's corner.
export function routeMotion(ruta: readonly { x: number; y: number }[]): Keyframe[] {
  if (ruta.length === 0) return [];
  if (ruta.length === 1) return [0, 1].map((offset) => ({ offset, x: ruta[0].x, y: ruta[0].y }));
  return ruta.map((p, k) => ({ offset: k / (ruta.length - 1), x: p.x, y: p.y }));
}
