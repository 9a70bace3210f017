import { describe, expect, it } from 'vitest';
import { focusAfter } from './row-focus';

describe('the row that keeps the focus', () => {
  it.each([
    ['a row that stays', [1, 2, 3], [1, 2, 3], 2, 2],
    ['a row that moved to another list', [1, 2, 3], [1, 3, 2], 2, 2],
    ['a row that went: the next', [1, 2, 3], [1, 3], 2, 3],
    ['the last row that went: the one before', [1, 2, 3], [1, 2], 3, 2],
    ['the next went too: the one after it', [1, 2, 3, 4], [1, 4], 2, 4],
    ['no row after it is left: the nearest before', [1, 2, 3, 4], [1], 3, 1],
    ['the first row that went', [1, 2, 3], [2, 3], 1, 2],
    ['the only row that went', [1], [], 1, null],
  ] as const)('%s', (_, before, after, id, focused) => expect(focusAfter(before, after, id)).toBe(focused));
});
