import { describe, expect, it, vi } from 'vitest';
import { createTextTables } from './catalogue';
import { uiTexts } from './testing';

describe('the tables in memory', () => {
  it('hold English from the start and another language once it is loaded, loading each once', async () => {
    const chunk = vi.fn(async () => uiTexts.de);
    const t = createTextTables({ './de.json': chunk });
    expect(t.tableEntry('en', 'ajustes_label')).toBe(uiTexts.en.ajustes_label);
    expect(t.tableFor('de')).toBeUndefined();
    await Promise.all([t.loadTable('de'), t.loadTable('de')]);
    await t.loadTable('de');
    expect(t.tableEntry('de', 'ajustes_label')).toBe(uiTexts.de.ajustes_label);
    expect(chunk).toHaveBeenCalledTimes(1);
  });

  it.each(['it', '__proto__', 'constructor', ''])('load nothing for %j, a code the interface does not ship', async (code) => {
    const t = createTextTables({});
    await expect(t.loadTable(code)).resolves.toBeUndefined();
    expect(t.tableFor(code)).toBeUndefined();
    expect(t.tableEntry(code, 'toString')).toBeUndefined();
  });

  it('leave a language without its table when its script fails, and try again on the next call', async () => {
    const chunk = vi.fn().mockRejectedValueOnce(new Error('gone')).mockResolvedValueOnce(uiTexts.fr);
    const t = createTextTables({ './fr.json': chunk });
    await t.loadTable('fr');
    expect(t.tableFor('fr')).toBeUndefined();
    await t.loadTable('fr');
    expect(t.tableFor('fr')).toBe(uiTexts.fr);
  });
});
