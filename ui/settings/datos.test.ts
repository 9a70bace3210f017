import { beforeEach, describe, expect, it } from 'vitest';

import { idiomaPref } from '$base/texts';
import {
  backupLabelText,
  backupTime,
  exportDialogOptions,
  importDialogOptions,
  lastSyncText,
  mergedText,
  newPasswordError,
  parseSyncRecord,
  restoredText,
} from './datos';

beforeEach(() => {
  idiomaPref.pref = 'en';
});

describe('exportDialogOptions', () => {
  it('names the file by the local date and offers the one matching filter', () => {
    const day = new Date(2026, 0, 5, 23, 59);
    expect(exportDialogOptions(true, day)).toEqual({
      defaultPath: 'nuvel-backup-20260105.nuvel_bk',
      filters: [{ name: 'Nuvel backup', extensions: ['nuvel_bk'] }],
    });
    expect(exportDialogOptions(false, day)).toEqual({
      defaultPath: 'nuvel-backup-20260105.json',
      filters: [{ name: 'JSON', extensions: ['json'] }],
    });
  });

  it.each([
    ['es', 'Respaldo de Nuvel'],
    ['de', 'Nuvel-Sicherung'],
    ['ja', 'Nuvel のバックアップ'],
  ])('names the backup file type in %s', (lang, name) => {
    idiomaPref.pref = lang;
    expect(exportDialogOptions(true, new Date()).filters).toEqual([{ name, extensions: ['nuvel_bk'] }]);
    expect(importDialogOptions().filters).toEqual([{ name, extensions: ['json', 'nuvel_bk'] }]);
  });
});

describe('newPasswordError', () => {
  it.each([
    ['abc', 'abc', 'Use at least 4 characters.'],
    ['    ', '    ', ''],
    ['abcd', 'abce', "Passwords don't match."],
    ['abc', 'xyz', 'Use at least 4 characters.'],
    // Two emoji are four UTF-16 units, as the page counts them.
    ['😀😀', '😀😀', ''],
    ['clave ', 'clave', "Passwords don't match."],
  ])('%j repeated as %j gives %j', (typed, repeated, error) => {
    expect(newPasswordError(typed, repeated)).toBe(error);
  });
});

describe('parseSyncRecord', () => {
  it('reads a stored record and refuses anything else', () => {
    const record = { fecha: '2026-01-05T10:00:00.000Z', resumen: { modo: 'fusionar', tareas: 1 } };
    expect(parseSyncRecord(JSON.stringify(record))).toEqual(record);
    for (const bad of [null, '', 'not json', '42', '{"fecha":1,"resumen":{}}', '{"fecha":"x"}', 'null']) {
      expect(parseSyncRecord(bad)).toBeNull();
    }
  });
});

describe('local backups', () => {
  it('reads the name time as UTC', () => {
    expect(backupTime('2026-03-01T23:30:00').toISOString()).toBe('2026-03-01T23:30:00.000Z');
    expect(backupTime('2026-03-01T23:30:00Z').toISOString()).toBe('2026-03-01T23:30:00.000Z');
  });

  it.each([
    ['diario', 'Daily'],
    ['pre-fusion', 'Before an automatic sync'],
    ['manual-1', 'manual-1'],
  ])('label %s reads %s', (label, text) => {
    expect(backupLabelText(label)).toBe(text);
  });
});

describe('mergedText', () => {
  it('adds the clock warning only when the other clock looked off', () => {
    expect(mergedText({ modo: 'fusionar', tareas: 2 })).toBe('Merged from your other device: 2 tasks.');
    expect(mergedText({ modo: 'fusionar', reloj_sospechoso: true })).toMatch(
      /^Merged from your other device: no changes\. Heads up: the other device's clock/,
    );
  });

  it('says how many rows were left out, when any were', () => {
    expect(mergedText({ modo: 'fusionar', tareas: 1, filas_invalidas: 2 })).toBe(
      "Merged from your other device: 1 task. 2 items couldn't be read and were left out; everything else came through.",
    );
  });

  // The page reloads after a restore and tells the result again: the note of
  // the reload comes last, after what came through and what was left out.
  it.each([
    [
      { tareas: 1, filas_invalidas: 1 },
      false,
      "Restored: 1 task. 1 item couldn't be read and was left out; everything else came through.",
    ],
    [
      { tareas: 1, filas_invalidas: 1 },
      true,
      "Restored: 1 task. 1 item couldn't be read and was left out; everything else came through. Reloading…",
    ],
    [{ tareas: 2, filas_invalidas: 0 }, false, 'Restored: 2 tasks.'],
    [{}, true, 'Restored: no changes. Reloading…'],
  ])('a restore of %o, reloading %s, reads %j', (resumen, reloading, text) => {
    expect(restoredText(resumen, reloading)).toBe(text);
  });

  it('a restore tells of the reload at its end in every language', () => {
    for (const lang of ['es', 'pt', 'fr', 'de', 'ja', 'ko']) {
      idiomaPref.pref = lang;
      const after = restoredText({ tareas: 1, filas_invalidas: 1 });
      const before = restoredText({ tareas: 1, filas_invalidas: 1 }, true);
      expect(before.startsWith(after + ' '), lang).toBe(true);
      expect(before.length, lang).toBeGreaterThan(after.length + 1);
    }
  });

  // The same words for the shared folder and the server: the count is of
  // other devices' sync files on either path.
  it.each([
    [
      1,
      "Merged from your other device: no changes. 1 sync file from another device couldn't be read, so it wasn't merged.",
    ],
    [
      3,
      "Merged from your other device: no changes. 3 sync files from other devices couldn't be read, so they weren't merged.",
    ],
    [0, 'Merged from your other device: no changes.'],
  ])('says that %i file(s) could not be read', (ilegibles, text) => {
    expect(mergedText({ modo: 'fusionar', ilegibles })).toBe(text);
  });

  it.each([
    [{ modo: 'fusionar', ilegibles: 2 }, '— no changes, 2 unreadable sync files'],
    [{ modo: 'fusionar', tareas: 1, ilegibles: 1 }, '— 1 task, 1 unreadable sync file'],
    [{ modo: 'fusionar', ilegibles: 0 }, '— no changes'],
    // A stored record is outside data: a count that is no number says nothing.
    [{ modo: 'fusionar', ilegibles: 'x' as unknown as number }, '— no changes'],
    [{ modo: 'reemplazar', tareas: 2, filas_invalidas: 1 }, '— 2 tasks, 1 item left out'],
    [{ modo: 'fusionar', filas_invalidas: 3 }, '— no changes, 3 items left out'],
    [{ modo: 'fusionar', ilegibles: 1, filas_invalidas: 2 }, '— no changes, 1 unreadable sync file, 2 items left out'],
    [{ modo: 'fusionar', tareas: 1, filas_invalidas: 0 }, '— 1 task'],
  ])('the last sync line names the files that could not be read and the rows left out too (%o)', (resumen, ending) => {
    expect(lastSyncText({ fecha: '2026-12-17T10:00:00.000Z', resumen }, 'en')).toMatch(new RegExp(`${ending}$`));
  });
});
