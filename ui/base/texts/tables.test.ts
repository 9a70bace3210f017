import { describe, expect, it, vi } from 'vitest';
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
