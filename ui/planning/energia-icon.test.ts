import { describe, expect, it } from 'vitest';
import { filledBars } from './energia-icon';

describe('filledBars', () => {
  it.each([
    ['baja', 1],
    ['media', 2],
    ['alta', 3],
    ['Alta', 2],
    ['', 2],
  ])('%j fills %i', (nivel, filled) => {
    expect(filledBars(nivel)).toBe(filled);
  });
});
