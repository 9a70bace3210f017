import { describe, expect, it } from 'vitest';
import { tableEntry } from './catalogue';
import { wordInSentence } from './case';

describe('a word inside a sentence', () => {
  it.each([
    ['de', 'sesion', 'Fokuszeit'],
    ['de', 'cap_evento', 'Termin'],
    ['en', 'sesion', 'focus'],
    ['es', 'sesion', 'concentración'],
    ['fr', 'cap_evento', 'événement'],
    ['ja', 'sesion', '集中タイム'],
  ])('%s %s reads "%s"', (lang, key, shown) => {
    expect(wordInSentence(String(tableEntry(lang, key)), lang)).toBe(shown);
  });

  it('lower-cases by the language of the text', () => {
    expect(wordInSentence('İSTANBUL', 'tr')).toBe('istanbul');
    expect(wordInSentence('Focus', 'zz-not-a-tag!')).toBe('focus');
  });
});
