import { beforeEach, describe, expect, it, vi } from 'vitest';

const host = vi.hoisted(() => ({ invoke: vi.fn(), recompile: vi.fn() }));
vi.mock('../invoke', async (original) => ({ ...(await original<object>()), invoke: host.invoke }));
vi.mock('../../story/vocabulary', () => ({
  activeStoryTexts: () => ({ id: 'montana', vocabulario: null, idiomaTextos: null }),
  recompileTemas: host.recompile
}));

import { idiomaPref, loadIdiomaPref, setIdiomaPref, temaText } from './index';

beforeEach(() => {
  idiomaPref.pref = 'auto';
  host.invoke.mockReset();
  host.recompile.mockReset();
});

describe('setIdiomaPref', () => {
  it('switches the texts, recompiles the stories, then stores the choice', async () => {
    host.invoke.mockImplementation(async () => {
      expect(host.recompile).toHaveBeenCalledOnce();
      return null;
    });
    await setIdiomaPref('de');
    expect(idiomaPref.pref).toBe('de');
    expect(host.invoke).toHaveBeenCalledWith('set_setting', { key: 'tema_idioma', value: 'de' });
  });

  it.each([[''], [undefined], [null]])('stores "auto" for %o', async (code) => {
    idiomaPref.pref = 'fr';
    host.invoke.mockResolvedValue(null);
    await setIdiomaPref(code);
    expect(host.invoke).toHaveBeenCalledWith('set_setting', { key: 'tema_idioma', value: 'auto' });
  });

  it('keeps the chosen language when storing it fails', async () => {
    host.invoke.mockRejectedValue('poisoned lock: another task failed inside');
    await expect(setIdiomaPref('es')).resolves.toBeUndefined();
    expect(temaText('ajustes_label', 'Settings')).toBe('Ajustes');
  });
});

describe('loadIdiomaPref', () => {
  it.each([
    ['fr', 'fr'],
    ['', 'auto'],
    [null, 'auto']
  ])('a stored %o gives %s', async (stored, pref) => {
    host.invoke.mockResolvedValue(stored);
    await loadIdiomaPref();
    expect(host.invoke).toHaveBeenCalledWith('get_setting', { key: 'tema_idioma' });
    expect(idiomaPref.pref).toBe(pref);
  });

  it('leaves "auto" when the read fails', async () => {
    host.invoke.mockRejectedValue('no host to call');
    await loadIdiomaPref();
    expect(idiomaPref.pref).toBe('auto');
  });
});
