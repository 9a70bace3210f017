import { describe, expect, it } from 'vitest';
import { rovingStep } from './roving';

describe('rovingStep', () => {
  it.each([
    ['ArrowRight', 0, 1],
    ['ArrowDown', 3, 4],
    ['ArrowRight', 4, 0],
    ['ArrowLeft', 0, 4],
    ['ArrowUp', 2, 1],
    ['Home', 3, 0],
    ['End', 1, 4],
    ['Enter', 2, null],
    ['Tab', 2, null],
  ])('%s from %i of five goes to %s', (key, at, next) => {
    expect(rovingStep(key, at, 5)).toBe(next);
  });

  it('moves nowhere in an empty row', () => {
    expect(rovingStep('ArrowRight', 0, 0)).toBeNull();
  });
});
