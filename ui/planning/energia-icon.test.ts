import { describe, expect, it } from 'vitest';
import { energyBars } from './energia-icon';

describe('energyBars', () => {
  it.each([
    ['baja', [true, false, false]],
    ['media', [true, true, false]],
    ['alta', [true, true, true]],
    ['Alta', [true, true, false]],
    ['', [true, true, false]],
  ])('%j fills %j', (nivel, filled) => {
    expect(energyBars(nivel).map((b) => b.filled)).toEqual(filled);
  });

  it('stands three rising bars on one line inside the box', () => {
    const bars = energyBars('alta');
    expect(bars.map((b) => +(b.y + b.height).toFixed(6))).toEqual([13, 13, 13]);
    expect(bars.map((b) => b.x)).toEqual([1, 6.5, 12]);
    expect(bars[2].x + bars[2].width).toBeLessThanOrEqual(16);
    expect(+bars[2].y.toFixed(6)).toBeCloseTo(2.2);
  });
});
