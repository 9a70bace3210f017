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
    'database is locked',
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
