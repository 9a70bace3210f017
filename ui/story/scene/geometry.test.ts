import { describe, expect, it } from 'vitest';
import {
  celestialFraction,
  ephemeralFraction,
  ephemeralWaitMs,
  obstacleFraction,
  pointAt,
  readObstacle,
} from './geometry';

const ROUTE = [
  { x: 0, y: 0 },
  { x: 100, y: 50 },
  { x: 300, y: 50 },
];
const SKY_ARC = [
  { x: -40, y: 170 },
  { x: 500, y: 45 },
  { x: 1040, y: 170 },
];

describe('a point along a route', () => {
  it.each([
    ['no points', [], 0.5, { x: 0, y: 0 }],
    ['one point', [{ x: 7, y: 9 }], 0.8, { x: 7, y: 9 }],
    ['the start', ROUTE, 0, { x: 0, y: 0 }],
    ['within the first segment', ROUTE, 0.25, { x: 50, y: 25 }],
    ['a middle point', ROUTE, 0.5, { x: 100, y: 50 }],
    ['within the last segment', ROUTE, 0.75, { x: 200, y: 50 }],
    ['the end', ROUTE, 1, { x: 300, y: 50 }],
    ['before the start, clamped', ROUTE, -2, { x: 0, y: 0 }],
    ['past the end, clamped', ROUTE, 3, { x: 300, y: 50 }],
    ['not a number, the start', ROUTE, NaN, { x: 0, y: 0 }],
  ])('%s', (_, ruta, t, expected) => {
    expect(pointAt(ruta, t)).toEqual(expected);
  });
});

describe('the sun and the moon across the sky', () => {
  const sun = { horaDesde: 6, horaHasta: 18 };
  const moon = { horaDesde: 18, horaHasta: 6 };

  it.each([
    ['sun at 06:00', sun, 6, 0],
    ['sun at 09:00', sun, 9, 0.25],
    ['sun at 12:00', sun, 12, 0.5],
    ['sun at 18:00', sun, 18, 1],
    ['sun at 18:01', sun, 18 + 1 / 60, null],
    ['sun at 05:59', sun, 6 - 1 / 60, null],
    ['sun at midnight', sun, 0, null],
    ['moon at 18:00', moon, 18, 0],
    ['moon at 00:00', moon, 0, 0.5],
    ['moon at 03:00', moon, 3, 0.75],
    ['moon at 06:00', moon, 6, 1],
    ['moon at noon', moon, 12, null],
    ['a malformed span', { horaDesde: '6', horaHasta: 18 }, 12, null],
  ])('%s', (_, celestial, hora, expected) => {
    const f = celestialFraction(celestial, hora);
    if (expected === null) expect(f).toBeNull();
    else expect(f).toBeCloseTo(expected, 9);
  });

  it('stands at the top of the arc at 12:00 (sun) and 00:00 (moon)', () => {
    expect(pointAt(SKY_ARC, celestialFraction(sun, 12)!)).toEqual({ x: 500, y: 45 });
    expect(pointAt(SKY_ARC, celestialFraction(moon, 0)!)).toEqual({ x: 500, y: 45 });
  });
});

describe('obstacle phases on the frame clock', () => {
  // 450 ms a frame over a 1 s route: 0.45 of it per frame.
  it.each([
    ['loop', 1, 1, 0.45],
    ['loop', 1, 3, 0.35],
    ['vaiven', 1, 1, 0.45],
    ['vaiven', 1, 3, 0.65], // on its way back
    ['vaiven', 1, 5, 0.25], // out again
    ['vaiven', 0.9, 2, 1], // exactly at the far end
    ['loop', 0, 3, 0],
    ['vaiven', -2, 3, 0],
  ] as const)('%s of %s s at frame %s', (modo, duracion, frame, expected) => {
    expect(obstacleFraction({ modo, duracion }, frame)).toBeCloseTo(expected, 9);
  });

  it('reads a malformed obstacle as a still loop with the default reach', () => {
    const o = readObstacle({ obstaculoVivo: { modo: 'salto', ruta: 'none', duracion: '3', arteColision: null } });
    expect(o).toEqual({
      ruta: [],
      duracion: 0,
      modo: 'loop',
      tolerancia: 24,
      arteColision: undefined,
      esperaMin: 8,
      esperaMax: 20,
    });
    expect(readObstacle({ obstaculoVivo: [1, 2] })).toBeNull();
  });

  it('waits 8 to 20 s by default, and never less than the least wait', () => {
    const o = readObstacle({ obstaculoVivo: { modo: 'efimero' } })!;
    expect(ephemeralWaitMs(o, () => 0)).toBe(8000);
    expect(ephemeralWaitMs(o, () => 0.5)).toBe(14000);
    const inverted = readObstacle({ obstaculoVivo: { modo: 'efimero', esperaMin: 30, esperaMax: 5 } })!;
    expect(ephemeralWaitMs(inverted, () => 0.9)).toBe(30000);
  });

  it('crosses an ephemeral route by wall-clock time and hides at its end', () => {
    expect(ephemeralFraction({ duracion: 4 }, 1000, 2000)).toBe(0.25);
    expect(ephemeralFraction({ duracion: 4 }, 1000, 5000)).toBeNull();
    expect(ephemeralFraction({ duracion: 0 }, 1000, 1000)).toBeNull();
  });
});
