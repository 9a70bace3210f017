import { describe, expect, it } from 'vitest';
import { countKey, takesSingular } from './plural';

describe('counted texts', () => {
  it.each([
    // language, counts taking the singular form, counts taking the plural form
    ['en', [1], [0, 2, 21, 1.5]],
    ['es', [1], [0, 2, 1_000_000]],
    ['de', [1], [0, 2]],
    ['fr', [0, 1], [2, 1_000_000]],
    ['pt', [0, 1], [2]],
    ['ja', [], [0, 1, 2]],
    ['ko', [], [0, 1, 2]],
    ['xx-unknown', [1], [0, 2]],
  ])('%s', (lang, singular, plural) => {
    for (const n of singular) expect(takesSingular(n, lang), `${n}`).toBe(true);
    for (const n of plural) expect(takesSingular(n, lang), `${n}`).toBe(false);
  });

  it('names the form a count takes', () => {
    expect(countKey('resultado', 1, 'en')).toBe('resultado_singular');
    expect(countKey('resultado', 0, 'fr')).toBe('resultado_singular');
    expect(countKey('resultado', 1, 'ja')).toBe('resultado_plural');
  });
});
