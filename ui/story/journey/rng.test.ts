import { describe, expect, it } from 'vitest';
import { viajeHash, viajeRng } from './rng';

describe('viajeHash', () => {
  it.each([
    ['abc', 50696745],
    ['1:montana:1', 4076781661],
  ])('hashes %j to %i', (text, hash) => {
    expect(viajeHash(text)).toBe(hash);
  });
});

describe('viajeRng', () => {
  it("draws the node key's first seven numbers", () => {
    const draw = viajeRng(viajeHash('1:montana:1'));
    const expected = [0.675146, 0.222109, 0.191611, 0.860605, 0.690263, 0.774869, 0.598424];
    for (const value of expected) expect(draw()).toBeCloseTo(value, 6);
  });

  it('stays in [0, 1) and repeats itself for the same seed, also past the 32-bit wrap', () => {
    for (const seed of [0, 1, 0xffffffff, 2147483646]) {
      const draws = (d = viajeRng(seed)) => Array.from({ length: 1000 }, d);
      const first = draws();
      expect(draws()).toEqual(first);
      expect(Math.min(...first)).toBeGreaterThanOrEqual(0);
      expect(Math.max(...first)).toBeLessThan(1);
    }
  });
});
