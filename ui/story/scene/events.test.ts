import { describe, expect, it } from 'vitest';
import { pickVariant } from '../art';
import { EVENTOS } from '../builtin/montana/art';
import { chooseEvent, eventCandidates, eventDelayMs, launchEvent, type EventCandidate } from './events';
import { context, draws, holdsIn, nextNode, seeded, TRAIL_SCENE, trailWalk } from './testing';

const DEER_KEYFRAMES = '@keyframes deer_run_hills { 0% { left: 108%; } 100% { left: -12%; } }';
const ctx = (oscuro: boolean) => context(trailWalk(3, 'procedural', nextNode(13)), { oscuro });
const candidates = (oscuro: boolean, focus = false) =>
  eventCandidates(TRAIL_SCENE, focus, oscuro, holdsIn(ctx(oscuro)), null);
const ids = (list: EventCandidate[]) => list.map((c) => c.item.id);
const candidate = (item: Record<string, unknown>): EventCandidate => ({ index: 0, item });

describe('which events may come', () => {
  it('those whose conditions hold; none in focus mode', () => {
    expect(ids(candidates(false))).toEqual(['bird', 'butterfly', 'eagle', 'deer']);
    expect(ids(candidates(true))).toEqual(['bat', 'moth', 'owl', 'deer']);
    expect(candidates(false, true)).toEqual([]);
  });

  it('those with an image for the scheme: a plain one counts for both, a pair needs its key', () => {
    const escena = {
      eventos: [
        { id: 'plain', arte: 'a.svg' },
        { id: 'night', arte: { oscuro: 'n.svg' } },
        { id: 'both', arte: { claro: 'c.svg', oscuro: 'n.svg' } },
      ],
    };
    const shown = (oscuro: boolean) => ids(eventCandidates(escena, false, oscuro, holdsIn(ctx(oscuro)), null));
    expect(shown(false)).toEqual(['plain', 'both']);
    expect(shown(true)).toEqual(['plain', 'night', 'both']);
  });

  it('draws the next 30 to 90 s after the last', () => {
    expect([0, 0.5, 0.999].map((r) => eventDelayMs(() => r))).toEqual([30000, 60000, 89940]);
  });
});

describe('choosing an event by weight', () => {
  const weighted = (...pesos: unknown[]) =>
    pesos.map((peso, index) => ({ index, item: peso === undefined ? {} : { peso } }));

  it('with weights 2, 1 and 1 takes the first half of the time', () => {
    const random = seeded(7);
    const list = weighted(2, 1, 1);
    const counts = [0, 0, 0];
    for (let k = 0; k < 20000; k++) counts[chooseEvent(list, random)!.index]++;
    expect(counts[0] / 20000).toBeCloseTo(0.5, 1);
    expect(counts[1] / 20000).toBeCloseTo(0.25, 1);
    expect(counts[2] / 20000).toBeCloseTo(0.25, 1);
  });

  it.each([
    ['the first up to half', [2, 1, 1], 0.49, 0],
    ['the second from half', [2, 1, 1], 0.5, 1],
    ['the third in the last quarter', [2, 1, 1], 0.75, 2],
    ['a missing weight counting 1', [undefined, 1], 0.4, 0],
    ['skipping a weight of nothing', [0, 'heavy', -3, 1], 0, 3],
  ])('%s', (_, pesos, r, expected) => {
    expect(chooseEvent(weighted(...pesos), () => r)?.index).toBe(expected);
  });

  it('chooses none when the weights add up to nothing', () => {
    expect(chooseEvent(weighted(0, -1), () => 0.3)).toBeNull();
    expect(chooseEvent([], () => 0.3)).toBeNull();
  });
});

describe('an event as it comes', () => {
  const launch = (item: Record<string, unknown>, random: () => number, oscuro = false) =>
    launchEvent(candidate(item), oscuro, DEER_KEYFRAMES, random, pickVariant);

  it.each([
    ['appearing in place', { entra: 'aparece' }, 4000],
    ['flying', { entra: 'vuelo' }, 6000],
    ["of the story's own", { entra: 'personalizada', animacion: 'deer_run_hills' }, 6000],
    ['with its own duration', { entra: 'aparece', duracion: 10000 }, 10000],
    ['with a duration that is not one', { entra: 'cruza', duracion: -5 }, 6000],
  ])('lasts as long as one %s', (_, item, ms) => {
    expect(launch(item, () => 0.5).durationMs).toBe(ms);
  });

  it('draws the direction, the hue, then the top and the left', () => {
    const butterfly = launch(TRAIL_SCENE.eventos[1], draws(0.2, 0.5, 0, 1));
    expect(butterfly).toMatchObject({
      id: 'butterfly',
      arte: EVENTOS.butterfly,
      leftToRight: true,
      hue: 180,
      top: 8,
      left: 63,
    });
    expect(butterfly.button).toEqual({ w: 48, h: 48 });
    const eagle = launch(TRAIL_SCENE.eventos[2], draws(0.5, 0.2));
    expect(eagle).toMatchObject({ leftToRight: false, hue: null, top: 35.5, left: 19 });
  });

  it('sits in a 48 × 48 button with a 34 × 34 image unless the story sizes it', () => {
    expect(launch({ entra: 'vuelo' }, () => 0.5)).toMatchObject({ button: { w: 48, h: 48 }, image: { w: 34, h: 34 } });
    expect(launch({ entra: 'vuelo', w: 72, h: 64 }, () => 0.5)).toMatchObject({
      button: { w: 72, h: 64 },
      image: { w: 72, h: 64 },
    });
  });

  it.each([
    ['vuelo', { entra: 'vuelo' }, 'keyframes'],
    ['vueloerr', { entra: 'vueloerr' }, 'keyframes'],
    ['cruza', { entra: 'cruza' }, 'keyframes'],
    ['a story animation it has', { entra: 'personalizada', animacion: 'deer_run_hills' }, 'story'],
    ['a story animation it lacks', { entra: 'personalizada', animacion: 'unicorn' }, 'keyframes'],
    ['a name that is no name', { entra: 'personalizada', animacion: 'x} body{color:red' }, 'keyframes'],
  ])('moves by %s', (_, item, kind) => {
    expect(launch(item, () => 0.5).motion.kind).toBe(kind);
  });

  it('takes the image for the scheme', () => {
    expect(launch({ entra: 'vuelo', arte: { claro: 'day.svg', oscuro: 'night.svg' } }, () => 0.5, true).arte).toBe(
      'night.svg',
    );
  });
});
