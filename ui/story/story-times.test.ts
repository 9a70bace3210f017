import { describe, expect, it } from 'vitest';
import { pickVariant } from './art';
import { sceneLayout } from './scene';
import { launchEvent } from './scene/events';
import { ephemeralCrossingMs, ephemeralWaitMs, FRAME_MS, readObstacle } from './scene/geometry';
import { context, holdsIn, nextNode, trailWalk } from './scene/testing';
import { MAX_TIMER_MS, storyDurationMs, storyWaitMs } from './story-times';
import { climaLayerStyle } from './weather';

describe('story times', () => {
  it.each([
    [8, 8000],
    [0, 0],
    [-5, 0],
    [2_147_483, 2_147_483_000],
    [3e6, null],
    [NaN, null],
    [Infinity, null],
  ])('a wait of %s s is %s ms (null: never)', (seconds, ms) => {
    expect(storyWaitMs(seconds)).toBe(ms);
  });

  it.each([
    [6, 6000],
    [0.001, 1],
    [3e6, MAX_TIMER_MS],
    [1e300, MAX_TIMER_MS],
    [0, 9000],
    [-1, 9000],
    ['6', 9000],
    [null, 9000],
  ])('a duration of %s s lasts %s ms', (value, ms) => {
    expect(storyDurationMs(value, 1000, 9000)).toBe(ms);
  });

  // Each place a story's time reaches a timer or an animation, with a time far
  // beyond what a timer keeps and one far below a frame.
  const event = (duracion: number) =>
    launchEvent({ index: 0, item: { id: 'e', entra: 'vuelo', duracion } }, false, '', () => 0.5, pickVariant)
      .durationMs;
  const layerSeconds = (duracion: number) =>
    parseFloat(
      climaLayerStyle(0, { id: 'l', tile: 't.svg', duracion }, { dark: false, pack: null, resolve: () => 'a.svg' })
        .vars['--capa-duracion'],
    );
  const scrollSeconds = (duracion: number) => {
    const escena = { piezas: [{ id: 'b', arte: 'b.svg', w: 1000, h: 400, scroll: { dx: 1, dy: 0, duracion } }] };
    const ctx = context(trailWalk(2, 'procedural', nextNode(7)));
    return sceneLayout(
      escena,
      { ctx, frame: 0, picks: { pieza: null, personaje: null, evento: null }, ephemeral: new Map() },
      { holds: holdsIn(ctx), pickVariant },
    ).pieces[0].scroll?.duracion;
  };
  const obstacle = (fields: Record<string, unknown>) =>
    readObstacle({ obstaculoVivo: { modo: 'efimero', ...fields } })!;

  it.each([
    ['an event (ms)', () => event(3e12), MAX_TIMER_MS],
    ['a weather layer\u2019s cycle (s)', () => layerSeconds(3e12), MAX_TIMER_MS / 1000],
    ['a scrolling band\u2019s crossing (s)', () => scrollSeconds(3e12), MAX_TIMER_MS / 1000],
    ['an obstacle\u2019s crossing (ms)', () => ephemeralCrossingMs(obstacle({ duracion: 3e12 })), MAX_TIMER_MS],
    ['an obstacle\u2019s short crossing (ms)', () => ephemeralCrossingMs(obstacle({ duracion: 1e-9 })), FRAME_MS],
    [
      'an obstacle\u2019s wait (ms)',
      () => ephemeralWaitMs(obstacle({ esperaMin: 3e6, esperaMax: 4e6 }), () => 0),
      null,
    ],
  ])('%s stays within what a timer keeps', (_what, read, expected) => {
    expect(read()).toBe(expected);
  });
});
