import { beforeEach, describe, expect, it } from 'vitest';

import { errorText, reasonText } from './invoke';
import { nativeSentenceKeys, nativeText } from './native-texts';
import { idiomaPref, tableEntry } from './texts';

beforeEach(() => {
  idiomaPref.pref = 'en';
});

// Held against the native side's list, with Ajustes' own, in settings/errors.test.ts.
describe("the native side's fixed sentences any screen shows", () => {
  it.each(['en', 'pt', 'fr', 'de', 'ja', 'ko'])('read in %s, never in the Spanish they came in', (lang) => {
    idiomaPref.pref = lang;
    for (const [sentence, key] of nativeSentenceKeys()) {
      expect(nativeText(sentence), sentence).toBe(tableEntry(lang, key));
      expect(nativeText(sentence), sentence).not.toBe(sentence);
    }
  });

  it('show the same wherever a failure is shown, while what was answered stays as it came', () => {
    idiomaPref.pref = 'de';
    const answered = 'El evento necesita una hora';
    expect(errorText(answered)).toBe('Der Termin braucht eine Uhrzeit.');
    expect(errorText(new Error(answered))).toBe('Der Termin braucht eine Uhrzeit.');
    expect(reasonText(answered)).toBe(answered);
  });

  it.each([
    ['de', 'El evento necesita una hora: disk I/O error', 'Der Termin braucht eine Uhrzeit: disk I/O error'],
    ['en', 'El texto está vacío: a: b', 'The text is empty: a: b'],
    ['ja', 'El evento necesita una hora: ', '予定には時刻が必要です: '],
  ])('read in %s with the detail after them as it came: %s', (lang, answered, expected) => {
    idiomaPref.pref = lang;
    expect(errorText(answered)).toBe(expected);
  });

  it('know a sentence of another table with a detail after it, the longest first', () => {
    idiomaPref.pref = 'en';
    const more = { 'No se pudo': 'nativo_texto_vacio', 'No se pudo: leer': 'nativo_nota_vacia' } as const;
    expect(nativeText('No se pudo: leer: EIO', more)).toBe('The note is empty: EIO');
    expect(nativeText('No se pudo: escribir', more)).toBe('The text is empty: escribir');
  });

  it.each([
    'database is locked',
    'El evento necesita una hora:disk I/O error',
    'El evento necesita una hora : disk I/O error',
    'Error: El evento necesita una hora: disk I/O error',
    'could not read /home/u/copia.json: Permission denied',
    'Object does not exist at path “/org/freedesktop/secrets/collection/login”',
    'SIN_LLAVERO',
    'El texto está vacío ',
    'el texto está vacío',
  ])('leave any other text as it came: %s', (text) => {
    idiomaPref.pref = 'ja';
    expect(errorText(text)).toBe(text);
  });
});
