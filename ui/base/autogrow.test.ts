import { describe, expect, it } from 'vitest';
import { oneLine } from './autogrow';

describe('a long line in a text area', () => {
  it.each([
    ['plain', 'plain'],
    ['two\nlines', 'two lines'],
    ['pasted\r\nfrom windows\rand mac', 'pasted from windows and mac'],
    ['\n\n', '  '],
  ])('%j stays one line', (typed, kept) => {
    expect(oneLine(typed)).toBe(kept);
  });
});
