import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { checkTexts } from '../../scripts/check-texts.mjs';
import { uiTexts } from './testing';
import { checkTables } from './consistency.mjs';

type Tables = Record<string, Record<string, unknown>>;

// The shipped tables with one language changed by `edit`.
function problemsAfter(
  lang: string,
  edit: (table: Record<string, unknown>) => Record<string, unknown> | void,
): string[] {
  const tables: Tables = structuredClone(uiTexts) as unknown as Tables;
  tables[lang] = edit(tables[lang]) ?? tables[lang];
  return checkTables(tables);
}

describe('text table rules', () => {
  it('pass the shipped tables', () => {
    expect(checkTables(uiTexts as unknown as Tables)).toEqual([]);
  });

  it.each<[string, string, (t: Record<string, unknown>) => Record<string, unknown> | void, string]>([
    ['a missing key', 'fr', (t) => void delete t.vuro, 'fr.json: missing keys vuro'],
    ['an extra key', 'de', (t) => void (t.vuro_extra = 'x'), 'de.json: keys not in English vuro_extra'],
    [
      'keys out of order',
      'ja',
      ({ acento_default_desc, ...rest }) => ({ ...rest, acento_default_desc }),
      'ja.json: key acento_default_titulo out of order',
    ],
    ['an empty text', 'es', (t) => void (t.vuro = ' '), 'es.vuro: empty text'],
    ['a number', 'ko', (t) => void (t.vuro = 3), 'ko.vuro: must be a text'],
    ['a short list', 'pt', (t) => void (t.elige = ['a', 'b']), 'pt.elige: list of 2 texts, must hold 3'],
    ['a text for a list', 'pt', (t) => void (t.elige = 'a'), 'pt.elige: must be a list of 3 texts'],
    ['a list for a text', 'en', (t) => void (t.vuro = ['a']), 'en.vuro: must be a text'],
    ['an empty list element', 'es', (t) => void (t.cap_ph_sesion = ['']), 'es.cap_ph_sesion: empty text'],
    [
      'a placeholder English lacks',
      'es',
      (t) => void (t.vuro_empezar = 'Empezar {m} min'),
      'es.vuro_empezar: placeholder {m} is not in the English text',
    ],
    [
      'a placeholder the translation lost',
      'fr',
      (t) => void (t.vuro_empezar = 'Démarrer min'),
      'fr.vuro_empezar: placeholder {n} of the English text is missing',
    ],
    [
      'a brace outside a placeholder',
      'ko',
      (t) => void (t.vuro_empezar = '{n}분 시작}'),
      'ko.vuro_empezar: a brace outside',
    ],
    [
      'a placeholder listed as left out but kept',
      'pt',
      (t) => void (t.session_bloqueo = 'Fique na sua {fm}.'),
      'pt.session_bloqueo: does not leave out {fm}',
    ],
    [
      'an English text left untranslated',
      'ja',
      (t) => void (t.tareas_titulo = 'Tasks'),
      'ja.tareas_titulo: left as the English text',
    ],
    [
      'a same-as-English entry that no longer is',
      'de',
      (t) => void (t.vuro = 'Auftrag'),
      'de.vuro: differs from English',
    ],
    [
      'an unknown English placeholder',
      'en',
      (t) => void (t.vuro = '{mision}'),
      'en.vuro: unknown placeholder {mision}',
    ],
    ['a key that is not snake_case', 'en', (t) => void (t.Vuro_X = 'x'), 'en.Vuro_X: a key is lower-case snake_case'],
    ['a lone count form', 'en', (t) => void delete t.resultado_plural, 'en.resultado_singular: has no _plural partner'],
    ['a lost product name', 'fr', (t) => void (t.bandeja_titulo = 'Garder'), 'fr.bandeja_titulo: must name Nuvel'],
    [
      'a broken example address',
      'de',
      (t) => void (t.webdav_url_ph = 'http://x/Nuvel'),
      'de.webdav_url_ph: must be an https:// address ending in /Nuvel',
    ],
    [
      'a key that must fall back',
      'ko',
      (t) => void (t.mdns_sin_resultados = 'x'),
      'ko.mdns_sin_resultados: must stay out of the tables',
    ],
  ])('find %s', (_name, lang, edit, problem) => {
    const problems = problemsAfter(lang, edit);
    expect(
      problems.some((line) => line.startsWith(problem)),
      problems.join('\n'),
    ).toBe(true);
  });

  it('allow a listed translation to leave out a placeholder, and notation to stay as in English', () => {
    expect(problemsAfter('pt', (t) => void (t.session_bloqueo = 'Fique na sua missão.'))).toEqual([]);
    expect(problemsAfter('ko', (t) => void (t.left_min = '~{n} min'))).toEqual([]);
  });

  it('find a language without a table', () => {
    expect(problemsAfter('ko', () => {}).length).toBe(0);
    const tables: Tables = { ...(uiTexts as unknown as Tables) };
    delete tables.ko;
    expect(checkTables(tables)).toContain('ko: no table');
  });
});

describe("a language's two tables", () => {
  // The shipped tables copied, one of their files changed by `edit`.
  function problemsAfter(file: string, edit: (table: Record<string, unknown>) => void): string[] {
    const dir = mkdtempSync(join(tmpdir(), 'nuvel-texts-'));
    try {
      cpSync(fileURLToPath(new URL('.', import.meta.url)), dir, {
        recursive: true,
        filter: (from) => !/\.(ts|mjs)$/.test(from),
      });
      const table = JSON.parse(readFileSync(join(dir, file), 'utf8'));
      edit(table);
      writeFileSync(join(dir, file), JSON.stringify(table));
      return checkTexts(dir);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }

  it('pass as shipped', () => {
    expect(problemsAfter('en.json', () => {})).toEqual([]);
  });

  it.each<[string, string, (t: Record<string, unknown>) => void, string]>([
    [
      'a key in both',
      'en.json',
      (t) => void (t.acento_default_desc = 'x'),
      'ajustes/en.json: key acento_default_desc is in another table too',
    ],
    [
      "a key in Ajustes' table that English has in the first",
      'ajustes/fr.json',
      (t) => void (t.vuro_min = 'mission'),
      'ajustes/fr.json: key vuro_min belongs in fr.json, as in English',
    ],
  ])('find %s', (_name, file, edit, problem) => {
    const problems = problemsAfter(file, edit);
    expect(problems, problems.join('\n')).toContain(problem);
  });
});
