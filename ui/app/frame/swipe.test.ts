import { describe, expect, it } from 'vitest';
import { slideDirection, swipeDirection, swipeTarget } from './swipe';

describe('swipeDirection', () => {
  const from = { x: 300, y: 300, t: 1000 };
  it.each([
    ['69 px left', { x: 231, y: 300, t: 1100 }, 0],
    ['70 px left, 46 px down', { x: 230, y: 346, t: 1100 }, 1],
    ['70 px left, 47 px down', { x: 230, y: 347, t: 1100 }, 0],
    ['70 px right', { x: 370, y: 300, t: 1100 }, -1],
    ['in 600 ms', { x: 100, y: 300, t: 1600 }, 1],
    ['in 601 ms', { x: 100, y: 300, t: 1601 }, 0],
  ])('%s', (_, to, want) => {
    expect(swipeDirection(from, to)).toBe(want);
  });
});

describe('swipeTarget', () => {
  it.each([
    ['/bandeja', 1, '/rutinas'],
    ['/registro', 1, '/ajustes'],
    ['/registro', -1, '/rutinas'],
    ['/ajustes', -1, '/registro?tab=logros'],
    ['/rutinas', 1, '/registro'],
    ['/', -1, null],
    ['/ajustes', 1, null],
    ['/editor', 1, null],
    ['/bandeja/', 1, null],
  ] as const)('from %s towards %d: %s', (path, direction, want) => {
    expect(swipeTarget(path, direction)).toBe(want);
  });
});

describe('slideDirection', () => {
  it.each([
    ['/bandeja', '/rutinas', 1],
    ['/ajustes', '/registro', -1],
    ['/editor', '/', 1],
    [null, '/bandeja', 1],
  ] as const)('%s to %s comes in from %d', (from, to, want) => {
    expect(slideDirection(from, to)).toBe(want);
  });
});
