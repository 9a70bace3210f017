// The scene's occasional events: which may come now, when the next is drawn,
// which one it is, and how it looks and moves on its way. Every chance is
// drawn from the source passed in, so a seeded source gives the same events.

import { storyDurationMs } from '../story-times';
import { appearMotion, crossingMotion, erraticMotion, flightMotion, storyAnimation, type Motion } from './motion';
import { isFields, num, own, sceneItems, text, type Fields } from './read';
import type { Holds, PickVariant } from './walk';

export interface EventCandidate {
  index: number; // place in the story's list
  item: Fields;
}

// An image for the scheme: a plain reference serves both; a per-scheme pair
// needs the scheme's own.
function hasImageFor(arte: unknown, oscuro: boolean): boolean {
  if (typeof arte === 'string') return arte !== '';
  if (!isFields(arte)) return false;
  const image = own(arte, oscuro ? 'oscuro' : 'claro');
  return typeof image === 'string' && image !== '';
}

// None in focus mode; otherwise those with an image for the scheme whose
// conditions hold with the day's "evento" pick.
export function eventCandidates(
  escena: unknown,
  focus: boolean,
  oscuro: boolean,
  holds: Holds,
  pick: string | null,
): EventCandidate[] {
  if (focus) return [];
  return sceneItems(escena, 'eventos').filter(
    ({ item }) => hasImageFor(item.arte, oscuro) && holds(item.aparece, pick, item.id),
  );
}

// From the scene's start, and after each event, the next is drawn 30 to 90 s later.
export const eventDelayMs = (random: () => number): number => 30_000 + random() * 60_000;

// A missing weight counts 1; a weight that is not a number, or is below 0, counts 0.
function weightOf(item: Fields): number {
  const peso = item.peso;
  if (peso === undefined || peso === null) return 1;
  return typeof peso === 'number' && Number.isFinite(peso) ? Math.max(0, peso) : 0;
}

// One candidate at random in proportion to its weight; none when the weights
// add up to nothing.
export function chooseEvent<T extends EventCandidate>(candidates: readonly T[], random: () => number): T | null {
  const weights = candidates.map((c) => weightOf(c.item));
  const total = weights.reduce((a, b) => a + b, 0);
  if (!(total > 0)) return null;
  let r = random() * total;
  let last: T | null = null;
  for (let k = 0; k < candidates.length; k++) {
    if (weights[k] <= 0) continue;
    if (r < weights[k]) return candidates[k];
    r -= weights[k];
    last = candidates[k];
  }
  return last; // rounding left r at the very end
}

export interface Size {
  w: number;
  h: number;
}

export interface SceneEvent {
  kind: 'evento';
  index: number;
  id: string | undefined; // what a click reports to the achievement rules
  arte: unknown; // the image for the scheme, a reference for `resolveArt`
  z: number;
  durationMs: number;
  leftToRight: boolean;
  hue: number | null; // degrees of hue rotation, for a many-coloured event
  top: number; // % of the band's height
  left: number; // % of the band's width
  button: Size;
  image: Size;
  motion: Motion;
}

const BUTTON = 48;
const IMAGE = 34;

const positive = (v: unknown): number | undefined =>
  typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : undefined;

// The event drawn for this appearance. Draws, in this order: the direction
// (flights only), the hue (many-coloured only), the top, the left, then the
// erratic flight's own.
export function launchEvent(
  candidate: EventCandidate,
  oscuro: boolean,
  animaciones: unknown,
  random: () => number,
  pickVariant: PickVariant,
): SceneEvent {
  const { item } = candidate;
  const entra = text(item.entra);
  const flies = entra === 'vuelo' || entra === 'vueloerr';
  const leftToRight = flies ? random() < 0.5 : false;
  const hue = item.efecto === 'multicolor' ? Math.floor(random() * 360) : null;
  const top = 8 + random() * 55;
  const left = 8 + random() * 55;
  const storyName = entra === 'personalizada' ? storyAnimation(item.animacion, animaciones) : null;

  let motion: Motion;
  if (entra === 'vuelo') motion = flightMotion(top, leftToRight);
  else if (entra === 'cruza') motion = crossingMotion();
  else if (entra === 'vueloerr') motion = erraticMotion(top, leftToRight, random);
  else if (storyName !== null) motion = { kind: 'story', name: storyName, easing: 'ease-in-out' };
  else motion = appearMotion(top, left);

  const w = positive(item.w);
  const h = positive(item.h);
  return {
    kind: 'evento',
    index: candidate.index,
    id: text(item.id),
    arte: pickVariant(item.arte, oscuro ? 'oscuro' : 'claro', undefined),
    z: num(item.z, 0),
    durationMs: storyDurationMs(item.duracion, 1, entra === 'aparece' ? 4000 : 6000),
    leftToRight,
    hue,
    top,
    left,
    button: { w: w ?? BUTTON, h: h ?? BUTTON },
    image: { w: w ?? IMAGE, h: h ?? IMAGE },
    motion,
  };
}
