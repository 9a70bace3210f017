import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it, vi } from 'vitest';
import enAjustes from './ajustes/en.json';
import { createTextTables } from './catalogue';
import { uiTexts } from './testing';

const chunksOf = (...langs: (keyof typeof uiTexts)[]) =>
  Object.fromEntries(langs.map((lang) => [`./${lang}.json`, vi.fn(async () => uiTexts[lang])]));

describe('the tables in memory', () => {
  it('are the loaded languages only, each loaded once, English not among them for a shipped language', async () => {
    const chunks = chunksOf('en', 'de');
    const t = createTextTables(chunks);
    expect(t.tableFor('de')).toBeUndefined();
    await Promise.all([t.loadTable('de'), t.loadTable('de')]);
    await t.loadTable('de');
    expect(t.tableEntry('de', 'ajustes_label')).toBe(uiTexts.de.ajustes_label);
    expect(chunks['./de.json']).toHaveBeenCalledTimes(1);
    expect(t.tableFor('en')).toBeUndefined();
  });

  it.each(['it', '__proto__', 'constructor', ''])(
    'bring English for %j, a code the interface does not ship',
    async (code) => {
      const t = createTextTables(chunksOf('en'));
      await t.loadTable(code);
      expect(t.tableFor(code)).toBeUndefined();
      expect(t.tableEntry(code, 'toString')).toBeUndefined();
      expect(t.tableEntry('en', 'ajustes_label')).toBe(uiTexts.en.ajustes_label);
    },
  );

  it('bring English when a table fails to load, and try that table again on the next call', async () => {
    const fr = vi.fn().mockRejectedValueOnce(new Error('gone')).mockResolvedValueOnce(uiTexts.fr);
    const t = createTextTables({ ...chunksOf('en'), './fr.json': fr });
    await t.loadTable('fr');
    expect([t.tableFor('fr'), t.tableFor('en')]).toEqual([undefined, uiTexts.en]);
    await t.loadTable('fr');
    expect(t.tableFor('fr')).toBe(uiTexts.fr);
  });
});

describe("Ajustes' own table", () => {
  // Each language's two tables, a text in each.
  const partsOf = (...langs: string[]) =>
    Object.fromEntries(
      langs.flatMap((lang) => [
        [`./${lang}.json`, vi.fn(async () => ({ vuro: `vuro ${lang}` }))],
        [`./ajustes/${lang}.json`, vi.fn(async () => ({ ajustes_label: `ajustes ${lang}` }))],
      ]),
    );

  it('comes once Ajustes asks, and with every language put in force after that', async () => {
    const chunks = partsOf('en', 'de', 'ko');
    const t = createTextTables(chunks);
    await t.loadTable('de');
    expect(chunks['./ajustes/de.json']).not.toHaveBeenCalled();
    expect(t.tableEntry('de', 'ajustes_label')).toBeUndefined();
    await t.loadAjustesTable('de');
    expect([t.tableEntry('de', 'vuro'), t.tableEntry('de', 'ajustes_label')]).toEqual(['vuro de', 'ajustes de']);
    await t.loadTable('ko');
    expect([t.tableEntry('ko', 'vuro'), t.tableEntry('ko', 'ajustes_label')]).toEqual(['vuro ko', 'ajustes ko']);
    expect(chunks['./de.json']).toHaveBeenCalledTimes(1);
    expect(chunks['./en.json']).not.toHaveBeenCalled();
  });

  it('that fails to load brings English, and is tried again on the next call', async () => {
    const chunks = partsOf('en', 'fr');
    chunks['./ajustes/fr.json'].mockRejectedValueOnce(new Error('gone'));
    const t = createTextTables(chunks);
    await t.loadAjustesTable('fr');
    expect([t.tableEntry('fr', 'vuro'), t.tableEntry('fr', 'ajustes_label')]).toEqual(['vuro fr', undefined]);
    expect(t.tableEntry('en', 'ajustes_label')).toBe('ajustes en');
    await t.loadTable('fr');
    expect(t.tableEntry('fr', 'ajustes_label')).toBe('ajustes fr');
  });

  // Another screen, or the frame, would show such a text as its key until
  // Ajustes had been opened.
  it('holds only texts that no other screen writes', () => {
    const ui = fileURLToPath(new URL('../..', import.meta.url));
    const sources = (dir: string): string[] =>
      readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
        e.isDirectory()
          ? sources(join(dir, e.name))
          : /\.(ts|svelte)$/.test(e.name) && !e.name.endsWith('.test.ts')
            ? [readFileSync(join(dir, e.name), 'utf8')]
            : [],
      );
    const elsewhere = ['app', 'base', 'story', 'planning'].flatMap((layer) => sources(join(ui, layer))).join('\n');
    const written = Object.keys(enAjustes).filter((key) => new RegExp(`['"\`]${key}['"\`]`).test(elsewhere));
    expect(written).toEqual([]);
  });
});
