import { describe, expect, it } from 'vitest';
import { sceneView, type SceneView } from './band';
import { alignedDelay, BEAT_MS, isStrip, sceneLayers, stripPlan } from './strip';
import { fitted, paintedRows } from './strip-paint';

const band = (
  duracion: number | null,
  fields: Partial<{ x: number; y: number; w: number; h: number; dx: number }> = {},
) => {
  const { x = 500, y = 200, w = 1000, h = 400, dx = 1 } = fields;
  return {
    x,
    y,
    w,
    h,
    scroll: duracion === null ? null : { duracion, second: { x: dx * w, y: 0 }, to: { x: -dx * w, y: 0 } },
  };
};

describe('which pieces are strips', () => {
  it.each([
    ['a band scrolling left by its width', band(20), true],
    ['a band scrolling right by its width', band(20, { dx: -1 }), true],
    ['a narrower band scrolling by its width', band(60, { w: 800, h: 400, y: 250 }), true],
    ['a still band across the whole drawing', band(null), true],
    ['a still band wider than the drawing', band(null, { x: 400, w: 1200 }), true],
    ['a still picture inside the drawing', band(null, { x: 500, w: 800 }), false],
    ['a band scrolling by half its width', band(20, { dx: 0.5 }), false],
  ])('%s: %s', (_, piece, strip) => {
    expect(isStrip(piece, 1000)).toBe(strip);
  });

  it('also when it scrolls up or down: no', () => {
    const piece = { ...band(null), scroll: { duracion: 9, second: { x: 0, y: 400 }, to: { x: 0, y: -400 } } };
    expect(isStrip(piece, 1000)).toBe(false);
  });
});

describe('a strip in the band', () => {
  const widths = [600, 1000, 1366, 1600];
  const cases = [
    ['the foreground grass', band(20)],
    ['the far clouds', band(140)],
    ['a band moving right', band(30, { dx: -1 })],
    ['a narrower creek off centre', band(60, { w: 800, y: 250 })],
    ['a still band', band(null)],
  ] as const;

  // The copies' left edges at a moment t (0 to 1) of the crossing, in CSS px.
  const edges = (plan: ReturnType<typeof stripPlan>, t: number) => {
    const shift = (plan.motion?.shift ?? 0) * t;
    return { left: plan.left + shift, right: plan.left + plan.width + shift };
  };

  for (const dpr of [1, 2]) {
    it.each(cases)(`%s covers the whole band at every moment, in whole device pixels (dpr ${dpr})`, (_, piece) => {
      for (const width of widths) {
        const view = sceneView(1000, 400, width, 190) as SceneView;
        const plan = stripPlan(piece, view, { width, height: 190 }, dpr);
        for (let t = 0; t <= 1; t += 0.05) {
          const { left, right } = edges(plan, t);
          expect(left).toBeLessThanOrEqual(0);
          expect(right).toBeGreaterThanOrEqual(width);
        }
        expect(Number.isInteger(plan.tile)).toBe(true);
        expect(Number.isInteger(plan.left * dpr)).toBe(true);
        expect(plan.width * dpr).toBe(plan.copies * plan.tile);
        // The copies stand where the piece and its neighbours do.
        const copyLeft = (piece.x - piece.w / 2 - view.left) * view.scale;
        const offset = (((copyLeft - plan.left) % (plan.tile / dpr)) + plan.tile / dpr) % (plan.tile / dpr);
        expect(Math.min(offset, plan.tile / dpr - offset)).toBeLessThan(1);
        if (plan.motion) {
          // A crossing moves one copy, in whole device pixels a step, each step on a beat.
          expect(Math.abs(plan.motion.shift) * dpr).toBe(plan.tile);
          expect(Number.isInteger(plan.tile / plan.motion.steps)).toBe(true);
          expect(plan.motion.seconds * 1000).toBeCloseTo(plan.motion.steps * plan.motion.beats * BEAT_MS, 6);
          // About the story's speed.
          expect(plan.motion.seconds / piece.scroll!.duracion).toBeGreaterThan(0.8);
          expect(plan.motion.seconds / piece.scroll!.duracion).toBeLessThan(1.25);
        }
      }
    });
  }

  it('lets a slow band step a pixel every few beats', () => {
    const view = sceneView(1000, 400, 600, 190) as SceneView;
    const clouds = stripPlan(band(140), view, { width: 600, height: 190 }, 1).motion!;
    expect(clouds.steps).toBe(475);
    expect(clouds.beats).toBe(2);
    const grass = stripPlan(band(20), view, { width: 600, height: 190 }, 1).motion!;
    expect(grass.beats).toBe(1);
    expect(grass.steps).toBe(119); // four pixels a beat
  });
});

describe('the strips on one beat', () => {
  it('start every endless animation where it stands since the timeline began', () => {
    expect(alignedDelay(20, 45_000)).toBeCloseTo(-5);
    expect(alignedDelay(20, 0)).toBe(-0);
    expect(alignedDelay(0, 45_000)).toBe(0);
    expect(alignedDelay(20, NaN)).toBe(0);
  });
});

describe('the scene in layers', () => {
  it('gives each strip a layer of its own, the event one too, and draws runs of the rest together', () => {
    const piece = (index: number, strip: boolean, z = 0) => ({
      kind: 'pieza' as const,
      index,
      id: `p${index}`,
      x: 500,
      y: 200,
      w: strip ? 1000 : 50,
      h: 50,
      z,
      arte: 'a.svg',
      scroll: null,
    });
    const order = [
      piece(0, false),
      piece(1, true),
      piece(2, true),
      piece(3, false),
      { kind: 'personaje' as const, index: 0 },
      { kind: 'evento' as const, index: 5 },
      piece(4, false),
    ];
    const layers = sceneLayers(order as never[], 1000);
    expect(layers.map((l) => [l.kind, l.key, l.kind === 'drawing' ? l.items.length : 1])).toEqual([
      ['drawing', 'pieza:0', 1],
      ['strip', 'pieza:1', 1],
      ['strip', 'pieza:2', 1],
      ['drawing', 'pieza:3', 2],
      ['event', 'evento:5', 1],
      ['drawing', 'pieza:4', 1],
    ]);
  });
});

describe('the art in one copy', () => {
  it.each([
    ['art of the copy\u2019s aspect fills it', 2.5, 475, 190, { x: 0, y: 0, w: 475, h: 190 }],
    ['also when the copy was rounded to whole steps', 2.5, 476, 190, { x: 0, y: 0, w: 476, h: 190 }],
    [
      'a tall picture stands whole in the middle',
      160 / 280,
      475,
      190,
      { x: (475 - 190 * (160 / 280)) / 2, y: 0, w: 190 * (160 / 280), h: 190 },
    ],
    ['a wide one at the middle height', 5, 475, 190, { x: 0, y: (190 - 95) / 2, w: 475, h: 95 }],
    ['art of no known size fills the copy', NaN, 475, 190, { x: 0, y: 0, w: 475, h: 190 }],
  ])('%s', (_, aspect, w, h, want) => {
    const got = fitted(aspect, w, h);
    for (const k of ['x', 'y', 'w', 'h'] as const) expect(got[k]).toBeCloseTo(want[k]);
  });
});

describe('the rows a strip keeps', () => {
  // A picture 2 px across and 4 rows tall, by the alpha of each row's two pixels.
  const picture = (alphas: number[][]) => alphas.flatMap((row) => row.flatMap((a) => [10, 20, 30, a]));
  it.each([
    [
      'all rows',
      [
        [255, 255],
        [1, 0],
        [0, 9],
        [255, 0],
      ],
      { first: 0, last: 3 },
    ],
    [
      'clouds along the top',
      [
        [0, 255],
        [255, 0],
        [0, 0],
        [0, 0],
      ],
      { first: 0, last: 1 },
    ],
    [
      'a path along the bottom',
      [
        [0, 0],
        [0, 0],
        [0, 0],
        [0, 1],
      ],
      { first: 3, last: 3 },
    ],
    [
      'a gap inside is kept',
      [
        [0, 0],
        [9, 0],
        [0, 0],
        [0, 9],
      ],
      { first: 1, last: 3 },
    ],
    [
      'nothing painted',
      [
        [0, 0],
        [0, 0],
        [0, 0],
        [0, 0],
      ],
      null,
    ],
  ])('%s', (_, alphas, rows) => {
    expect(paintedRows(picture(alphas), 2)).toEqual(rows);
  });
  it('reads colour but no alpha as unpainted', () => {
    expect(paintedRows([255, 255, 255, 0, 0, 0, 0, 255], 1)).toEqual({ first: 1, last: 1 });
  });
});
