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
    ['ja', 'El evento necesita una hora: File too large.', '予定には時刻が必要です: File too large.'],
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
    'File too large.',
    'file too large',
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

// A write past the file-size limit: the database's failure stands alone, the
// file writer's follows a sentence.
describe("the system's words for a file too large", () => {
  const LANGS = ['es', 'en', 'pt', 'fr', 'de', 'ja', 'ko'];

  it.each(LANGS)('read in %s, alone as a sentence that says nothing was saved', (lang) => {
    idiomaPref.pref = lang;
    expect(errorText('File too large')).toBe(tableEntry(lang, 'nativo_demasiado_grande'));
  });

  it.each(LANGS)('read in %s after a sentence as its detail', (lang) => {
    idiomaPref.pref = lang;
    const sentence = String(tableEntry(lang, 'nativo_evento_sin_hora')).replace(/[.。]$/u, '');
    expect(errorText('El evento necesita una hora: File too large')).toBe(
      sentence + ': ' + tableEntry(lang, 'nativo_demasiado_grande_detalle'),
    );
  });

  it('each language in words of its own', () => {
    for (const key of ['nativo_demasiado_grande', 'nativo_demasiado_grande_detalle'] as const) {
      expect(new Set(LANGS.map((lang) => tableEntry(lang, key))).size).toBe(LANGS.length);
    }
    idiomaPref.pref = 'es';
    expect(errorText('File too large')).toMatch(/^No se guardó/);
    expect(errorText('El evento necesita una hora: File too large')).toBe(
      'El evento necesita una hora: Archivo demasiado grande',
    );
  });
});
