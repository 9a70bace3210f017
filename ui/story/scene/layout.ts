// What the scene shows at one moment and where: the pieces and characters
// whose conditions hold, their positions, the frame of each, and the order
// they are drawn in. Art is answered as the story's reference (after picking
// the variant for the scheme or the character's option); the view resolves
// it and leaves out what does not resolve.

import { storyDurationMs } from '../story-times';
import type { SceneContext } from './context';
import {
  celestialFraction,
  distance,
  ephemeralCrossingMs,
  ephemeralFraction,
  obstacleFraction,
  pointAt,
  reachChanges,
  readObstacle,
  type Obstacle,
} from './geometry';
import { isFields, num, own, records, route, sceneItems, text, type Fields, type Point } from './read';
import type { Holds, PickVariant } from './walk';

export interface SceneDeps {
  holds: Holds;
  pickVariant: PickVariant;
}

// The day's chance item of each kind, null for none (or while not known).
export interface DailyPicks {
  pieza: string | null;
  personaje: string | null;
  evento: string | null;
}

export const NO_PICKS: DailyPicks = { pieza: null, personaje: null, evento: null };

export interface SceneMoment {
  ctx: SceneContext;
  frame: number;
  picks: DailyPicks;
  // The ephemeral obstacles showing now, by piece index, with their fraction
  // of the route.
  ephemeral: ReadonlyMap<number, number>;
}

export interface Scroll {
  duracion: number; // seconds per crossing
  // Where the second copy is drawn, relative to the first.
  second: Point;
  // Where both copies have moved at the end of each crossing.
  to: Point;
}

interface Drawn {
  index: number; // place in the story's list
  id: string | undefined;
  x: number; // centre
  y: number;
  w: number;
  h: number;
  z: number;
  arte: unknown; // a reference for `resolveArt`
}

export interface DrawnPiece extends Drawn {
  kind: 'pieza';
  scroll: Scroll | null;
}

export interface DrawnCharacter extends Drawn {
  kind: 'personaje';
  idle: boolean;
}

export interface SceneLayout {
  pieces: DrawnPiece[];
  characters: DrawnCharacter[];
}

const PIECE_SIZE = 52;
const CHARACTER_SIZE = 44;

// A size the story gives, when it can be drawn.
const size = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : fallback);

const schemeKey = (oscuro: boolean) => (oscuro ? 'oscuro' : 'claro');
const mod = (n: number, m: number) => ((n % m) + m) % m;

// A value's frames: a list as it is, one reference as a list of one.
function frames(value: unknown): unknown[] {
  if (Array.isArray(value)) return value;
  return value === undefined || value === null || value === '' ? [] : [value];
}

function frameAt(list: readonly unknown[], frame: number, speed: number): unknown {
  const k = Math.floor(frame * speed);
  return list[mod(Number.isFinite(k) ? k : 0, list.length)];
}

// --- Characters ---

interface Character {
  index: number;
  item: Fields;
  position: Point;
  option: string; // the chosen option of the character's story variable
  idle: boolean;
}

function optionOf(item: Fields, ctx: SceneContext): string {
  const variable = text(item.variable);
  return variable === undefined ? '' : (text(own(ctx.variables, variable)) ?? '');
}

function readCharacter(index: number, item: Fields, ctx: SceneContext): Character {
  const bySteps = item.progreso === 'pasos';
  const t = bySteps && ctx.hasTarget ? ctx.avance : ctx.progreso;
  return {
    index,
    item,
    position: pointAt(route(item.ruta), t),
    option: optionOf(item, ctx),
    idle: ctx.waitsForPath || (bySteps && !ctx.hasTarget),
  };
}

const collisionEntries = (item: Fields) => records(item.reaccionColision);

// The frames of a character's art for its option.
const optionFrames = (value: unknown, c: Character, deps: SceneDeps) => frames(deps.pickVariant(value, c.option, []));

// In order of preference: a collision with a shown obstacle, a reaction to
// the story's progress, standing still, walking.
function characterFrames(
  c: Character,
  obstacles: readonly ShownObstacle[],
  ctx: SceneContext,
  deps: SceneDeps,
): unknown[] {
  for (const entry of collisionEntries(c.item)) {
    const pieza = text(entry.piezaId);
    const hit =
      pieza !== undefined &&
      obstacles.some((o) => o.id === pieza && distance(o.position, c.position) <= o.obstacle.tolerancia);
    const list = hit ? optionFrames(entry.arte, c, deps) : [];
    if (list.length > 0) return list;
  }
  for (const entry of records(c.item.reacciones)) {
    const desde = num(entry.desde, NaN);
    const hasta = num(entry.hasta, NaN);
    const list = ctx.progreso >= desde && ctx.progreso <= hasta ? optionFrames(entry.arte, c, deps) : [];
    if (list.length > 0) return list;
  }
  if (c.idle && c.item.arteIdle !== undefined && c.item.arteIdle !== null) {
    const list = optionFrames(c.item.arteIdle, c, deps);
    if (list.length > 0) return list;
  }
  return optionFrames(c.item.arte, c, deps);
}

// --- Pieces ---

interface ShownObstacle {
  id: string | undefined;
  position: Point;
  obstacle: Obstacle;
}

function readScroll(piece: Fields, w: number, h: number): Scroll | null {
  const s = piece.scroll;
  if (!isFields(s)) return null;
  const dx = num(s.dx, 0);
  const dy = num(s.dy, 0);
  if (!(num(s.duracion, 0) > 0) || (dx === 0 && dy === 0)) return null;
  const duracion = storyDurationMs(s.duracion, 1000, 0) / 1000;
  // "0 -" keeps a still axis at 0 rather than -0.
  return { duracion, second: { x: dx * w, y: dy * h }, to: { x: 0 - dx * w, y: 0 - dy * h } };
}

// Where a piece that is not an obstacle stands.
function piecePosition(piece: Fields, ctx: SceneContext, celestial: number | null): Point {
  const ruta = route(piece.ruta);
  if (celestial !== null && ruta.length > 0) return pointAt(ruta, celestial);
  const desde = piece.progresoDesde;
  const hasta = piece.progresoHasta;
  if (ruta.length > 0 && typeof desde === 'number' && typeof hasta === 'number') {
    return pointAt(ruta, hasta === desde ? 0 : (ctx.progreso - desde) / (hasta - desde));
  }
  return { x: num(piece.x, 0), y: num(piece.y, 0) };
}

// The art of a shown obstacle: its collision frames while a character that
// reacts to it stands within reach (shown or not), else its own.
function obstacleArt(
  piece: Fields,
  o: ShownObstacle,
  all: readonly Character[],
  m: SceneMoment,
  deps: SceneDeps,
): unknown {
  const plain = deps.pickVariant(piece.arte, schemeKey(m.ctx.oscuro), undefined);
  if (o.obstacle.arteColision === undefined || o.id === undefined) return plain;
  const near = all.some(
    (c) =>
      collisionEntries(c.item).some((e) => e.piezaId === o.id) &&
      distance(c.position, o.position) <= o.obstacle.tolerancia,
  );
  const list = near ? frames(deps.pickVariant(o.obstacle.arteColision, schemeKey(m.ctx.oscuro), [])) : [];
  return list.length > 0 ? frameAt(list, m.frame, 1) : plain;
}

// --- The scene at one moment ---

export function sceneLayout(escena: unknown, m: SceneMoment, deps: SceneDeps): SceneLayout {
  const { ctx } = m;
  const scheme = schemeKey(ctx.oscuro);

  // Every character's position: an obstacle reacts to one whether it shows or not.
  const all = sceneItems(escena, 'personajes').map(({ index, item }) => readCharacter(index, item, ctx));
  const shownCharacters = all.filter((c) => deps.holds(c.item.aparece, m.picks.personaje, c.item.id));

  const kept: Array<{ index: number; piece: Fields; position: Point; obstacle: ShownObstacle | null }> = [];
  for (const { index, item: piece } of sceneItems(escena, 'piezas')) {
    if (!deps.holds(piece.aparece, m.picks.pieza, piece.id)) continue;
    const obstacle = readObstacle(piece);
    if (obstacle) {
      const fraction = obstacle.modo === 'efimero' ? m.ephemeral.get(index) : obstacleFraction(obstacle, m.frame);
      if (fraction === undefined) continue;
      const position = pointAt(obstacle.ruta, fraction);
      kept.push({ index, piece, position, obstacle: { id: text(piece.id), position, obstacle } });
      continue;
    }
    let celestial: number | null = null;
    if (piece.celestial !== undefined && piece.celestial !== null) {
      celestial = celestialFraction(piece.celestial, ctx.hora);
      if (celestial === null) continue;
    }
    kept.push({ index, piece, position: piecePosition(piece, ctx, celestial), obstacle: null });
  }
  const obstacles = kept.flatMap((k) => (k.obstacle ? [k.obstacle] : []));

  const pieces = kept.map(({ index, piece, position, obstacle }): DrawnPiece => {
    const w = size(piece.w, PIECE_SIZE);
    const h = size(piece.h, PIECE_SIZE);
    return {
      kind: 'pieza',
      index,
      id: text(piece.id),
      ...position,
      w,
      h,
      z: num(piece.z, 0),
      arte: obstacle ? obstacleArt(piece, obstacle, all, m, deps) : deps.pickVariant(piece.arte, scheme, undefined),
      scroll: readScroll(piece, w, h),
    };
  });

  const characters = shownCharacters.map((c): DrawnCharacter => {
    const list = characterFrames(c, obstacles, ctx, deps);
    return {
      kind: 'personaje',
      index: c.index,
      id: text(c.item.id),
      ...c.position,
      w: size(c.item.w, CHARACTER_SIZE),
      h: size(c.item.h, CHARACTER_SIZE),
      z: num(c.item.z, 0),
      arte: list.length > 0 ? frameAt(list, m.frame, num(c.item.velocidadAnim, 1)) : undefined,
      idle: c.idle,
    };
  });

  return { pieces, characters };
}

// Whether anything shown needs the frame clock: a character with more than
// one image in any of its frame lists (for its option), or an obstacle that
// moves by the clock or splashes in more than one image. The clock runs only
// while this holds, the page is visible and the scene animates.
export function needsFrameClock(escena: unknown, ctx: SceneContext, picks: DailyPicks, deps: SceneDeps): boolean {
  const characterNeeds = sceneItems(escena, 'personajes').some(({ index, item }) => {
    if (!deps.holds(item.aparece, picks.personaje, item.id)) return false;
    const c = readCharacter(index, item, ctx);
    const lists = [
      item.arte,
      item.arteIdle,
      ...records(item.reacciones).map((e) => e.arte),
      ...collisionEntries(item).map((e) => e.arte),
    ];
    return lists.some((value) => optionFrames(value, c, deps).length > 1);
  });
  if (characterNeeds) return true;
  return sceneItems(escena, 'piezas').some(({ item }) => {
    const obstacle = readObstacle(item);
    if (!obstacle || !deps.holds(item.aparece, picks.pieza, item.id)) return false;
    return (
      obstacle.modo !== 'efimero' ||
      frames(deps.pickVariant(obstacle.arteColision, schemeKey(ctx.oscuro), [])).length > 1
    );
  });
}

// Which of the scene's clocks run. What only moves the picture (the frame
// clock, the obstacles that come and go, the scrolling bands) rests while the
// page is hidden, the scene stands still or the ambient pause holds; events
// need only a shown page and a scene that animates outside focus mode, so
// that they keep coming with the animated background off.
export interface SceneClocks {
  frames: boolean;
  moving: boolean;
  events: boolean;
}

export function sceneClocks(s: {
  visible: boolean;
  paused: boolean;
  animate: boolean;
  focus: boolean;
  needsFrames: boolean;
}): SceneClocks {
  const moving = s.visible && s.animate && !s.paused;
  return { frames: moving && s.needsFrames, moving, events: s.visible && s.animate && !s.focus };
}

export interface DrawnEvent {
  kind: 'evento';
  z: number;
}

// Lowest `z` first; at equal `z` pieces, then characters, then the event,
// each list in its own order.
export function drawOrder<E extends DrawnEvent>(
  layout: SceneLayout,
  event: E | null,
): Array<DrawnPiece | DrawnCharacter | E> {
  const all: Array<DrawnPiece | DrawnCharacter | E> = [
    ...layout.pieces,
    ...layout.characters,
    ...(event ? [event] : []),
  ];
  // Array.prototype.sort is stable, so equal z keep the order above.
  return all.sort((a, b) => a.z - b.z);
}

export interface ComposerColor {
  color: string;
  fade: string | null;
}

// The last composer colour whose conditions hold (no chance pick takes part),
// or null: the view sets both properties from it through the story's style
// check, and removes them for null.
export function composerColor(escena: unknown, holds: Holds): ComposerColor | null {
  let found: ComposerColor | null = null;
  for (const entry of records(own(escena, 'composerColor'))) {
    const color = text(entry.color);
    if (color === undefined || color === '' || !holds(entry.aparece, null, undefined)) continue;
    found = { color, fade: text(entry.fade) ?? null };
  }
  return found;
}

// The pieces whose obstacle shows now and then: the view runs their waits
// and crossings.
export function ephemeralObstacles(escena: unknown): Array<{ index: number; obstacle: Obstacle }> {
  return sceneItems(escena, 'piezas').flatMap(({ index, item }) => {
    const obstacle = readObstacle(item);
    return obstacle?.modo === 'efimero' ? [{ index, obstacle }] : [];
  });
}

// Where the ephemeral obstacles crossing now stand on their routes, by piece
// index, from when each showed (ms); one whose crossing is over stands at its end.
export function crossingFractions(
  obstacles: ReadonlyArray<{ index: number; obstacle: Obstacle }>,
  shown: ReadonlyMap<number, number>,
  nowMs: number,
): Map<number, number> {
  const fractions = new Map<number, number>();
  for (const { index, obstacle } of obstacles) {
    const at = shown.get(index);
    if (at !== undefined) fractions.set(index, ephemeralFraction(obstacle, at, nowMs) ?? 1);
  }
  return fractions;
}

// How long from now until a crossing obstacle next comes within reach of a
// character that reacts to it, or leaves it: the view looks again then, so
// the collision follows the obstacle's point without a frame clock. Null when
// no such moment is ahead.
export function nextContactMs(
  escena: unknown,
  ctx: SceneContext,
  shown: ReadonlyMap<number, number>,
  nowMs: number,
): number | null {
  const characters = sceneItems(escena, 'personajes').map(({ index, item }) => readCharacter(index, item, ctx));
  let next: number | null = null;
  for (const { index, item } of sceneItems(escena, 'piezas')) {
    const shownAt = shown.get(index);
    const obstacle = shownAt === undefined ? null : readObstacle(item);
    const crossing = obstacle ? ephemeralCrossingMs(obstacle) : null;
    const id = text(item.id);
    if (shownAt === undefined || !obstacle || crossing === null || id === undefined) continue;
    for (const c of characters) {
      if (!collisionEntries(c.item).some((e) => e.piezaId === id)) continue;
      for (const f of reachChanges(obstacle.ruta, c.position, obstacle.tolerancia)) {
        // Just past the change, where the new side holds.
        const wait = Math.ceil(shownAt + f * crossing - nowMs) + 1;
        if (wait > 0 && (next === null || wait < next)) next = wait;
      }
    }
  }
  return next;
}
