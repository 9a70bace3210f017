import { beforeEach, describe, expect, it, vi } from 'vitest';
import { idiomaPref } from '$base/texts';
import {
  activateTema,
  addLanguageLoader,
  dailyPick,
  importTemaPack,
  initTemas,
  listTemas,
  loadInstalledTema,
  reapplyTema,
  registerTemaPack,
  removeTemaExterno,
  setReapplyListener,
  setTemaIdioma,
  StoryEngine,
  storyEngine,
  switchTema,
  temaIdiomas,
} from './engine.svelte';
import { storyProgress } from './progress.svelte';
import { temaState } from './tema-state.svelte';
import { RecordingHost, settle, sourcePack } from './testing';

const page = vi.hoisted(() => ({
  dark: false,
  systemDark: false,
  props: new Map<string, string>(),
  keyframes: '',
}));
const hosts = vi.hoisted(() => ({
  current: null as unknown as { invoke: (n: string, a?: Record<string, unknown>) => Promise<unknown> },
}));

vi.mock('$base/invoke', async (original) => ({
  ...(await original<object>()),
  invoke: (name: string, args?: Record<string, unknown>) => hosts.current.invoke(name, args),
}));
vi.mock('./page-style', () => ({
  systemPrefersDark: () => page.systemDark,
  setDarkClass: (dark: boolean) => (page.dark = dark),
  setRootStyle: (name: string, value: string | null) =>
    value === null ? page.props.delete(name) : page.props.set(name, value),
  setKeyframes: (text: string) => (page.keyframes = text),
  onSchemeTriggers: () => {},
}));

let host: RecordingHost;

// Each test starts on an engine of its own: empty registry, no story active.
function freshEngine() {
  idiomaPref.pref = 'en';
  return new StoryEngine();
}

const pack = (id: string, fields: Record<string, unknown> = {}) =>
  sourcePack({ id, textos: { en: { nombre: id.toUpperCase() }, es: { nombre: 'es-' + id } }, ...fields });

const temaWrites = () => host.writes().filter(([k]) => k === 'tema' || k === 'tema_ultimo_valido');

beforeEach(() => {
  host = new RecordingHost();
  host.answers.set('get_gamification', () => ({ xp: 0, level: 1, logros: [] }));
  host.answers.set('list_theme_packages', () => []);
  hosts.current = host;
  page.props.clear();
  page.dark = false;
  page.systemDark = false;
  page.keyframes = '';
});

describe('activating and switching', () => {
  it('writes the last valid story on activation and the choice only on a switch, in that order', async () => {
    const e = freshEngine();
    registerTemaPack(pack('alba'), {}, e);
    registerTemaPack(pack('bruma'), {}, e);
    activateTema('alba', e);
    await settle();
    expect(temaWrites()).toEqual([['tema_ultimo_valido', 'alba']]);
    host.calls = [];
    await switchTema('bruma', e);
    await settle();
    expect(temaWrites()).toEqual([
      ['tema_ultimo_valido', 'bruma'],
      ['tema', 'bruma'],
    ]);
    expect(e.temaState.id).toBe('bruma');
    expect(e.temaState.actual?.nombre).toBe('BRUMA');
  });

  it('falls back to the default story for an unknown id and stores that, not the unknown one', async () => {
    const e = freshEngine();
    registerTemaPack(pack('montana'), {}, e);
    registerTemaPack(pack('alba'), {}, e);
    activateTema('alba', e);
    await settle();
    host.calls = [];
    await switchTema('nada', e);
    await settle();
    expect(e.temaState.id).toBe('montana');
    expect(temaWrites()).toEqual([['tema', 'montana']]);
  });

  it('starts the progress loaders only when the story changes', async () => {
    const e = freshEngine();
    registerTemaPack(pack('alba'), {}, e);
    activateTema('alba', e);
    await settle();
    const reads = host.count('get_setting');
    expect(reads).toBeGreaterThan(0);
    activateTema('alba', e);
    await settle();
    expect(host.count('get_setting')).toBe(reads);
  });

  it('shows the default story as soon as it is registered, before start-up', async () => {
    const e = freshEngine();
    registerTemaPack(pack('alba'), {}, e);
    expect(e.temaState.actual).toBeNull();
    registerTemaPack(pack('montana', { colores: { acento: '#2f9e44' } }), {}, e);
    expect(e.temaState.actual?.id).toBe('montana');
    expect(page.props.get('--tema-acento')).toBe('#2f9e44');
    expect(host.calls).toEqual([]);
  });

  it('calls the re-apply listener after each application', async () => {
    const e = freshEngine();
    registerTemaPack(pack('alba'), {}, e);
    const listener = vi.fn();
    setReapplyListener(listener, e);
    activateTema('alba', e);
    reapplyTema(e);
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe('applying a story', () => {
  it('follows the system under "auto" and sets only the accent pair without a dark map', async () => {
    const e = freshEngine();
    page.systemDark = true;
    registerTemaPack(
      pack('alba', { colores: { acento: '#112233', acentoText: '#ffffff' }, css: { suave: '#eeeeee' } }),
      {},
      e,
    );
    activateTema('alba', e);
    expect(page.dark).toBe(true);
    expect(e.temaState.oscuro).toBe(true);
    expect([...page.props]).toEqual([
      ['--tema-acento', '#112233'],
      ['--tema-acento-text', '#ffffff'],
    ]);
    expect(e.temaState.suave).toBe('');
  });

  it('removes the previous story\u2019s properties and keeps its own scheme', async () => {
    const e = freshEngine();
    registerTemaPack(pack('alba', { esquema: 'oscuro', cssDark: { borde: '#333333', 'fondo-app': '#101010' } }), {}, e);
    registerTemaPack(pack('bruma', { esquema: 'claro', css: { texto: '#222222' } }), {}, e);
    activateTema('alba', e);
    expect(page.props.get('--tema-borde')).toBe('#333333');
    expect(e.temaState.fondoApp).toBe('#101010');
    activateTema('bruma', e);
    expect(page.dark).toBe(false);
    expect(page.props.has('--tema-borde')).toBe(false);
    expect(page.props.get('--tema-texto')).toBe('#222222');
    expect(e.temaState.fondoApp).toBe('');
  });

  it("points an installed story's own files at their data and leaves out values that load from outside", async () => {
    const e = freshEngine();
    registerTemaPack(
      pack('alba', {
        css: {
          fondo: 'url("cielo.png")',
          fondo2: 'url(/x.png)',
          llama: 'url(otra.png)',
          franja: 'url(https://example.com/t.png)',
          limpio: 'expression(alert(1))',
        },
        animaciones: '@keyframes brillo { from { opacity: 0 } }',
      }),
      { local: true, assets: { 'cielo.png': 'data:image/png;base64,QUJD' } },
      e,
    );
    activateTema('alba', e);
    expect(page.props.get('--tema-fondo')).toBe('url("data:image/png;base64,QUJD")');
    // Left as written by the rewrite, and then not applied: an installed
    // story loads only its own files.
    expect(page.props.has('--tema-fondo2')).toBe(false);
    expect(page.props.has('--tema-llama')).toBe(false);
    expect(page.props.has('--tema-franja')).toBe(false);
    expect(page.props.has('--tema-limpio')).toBe(false);
    expect(page.keyframes).toBe('@keyframes brillo { from { opacity: 0 } }');
  });
});

describe('start-up', () => {
  it.each<[string | null, string]>([
    ['fr', 'fr'],
    ['', 'auto'],
    [null, 'auto'],
  ])('a stored language %j becomes %s before the packs compile', async (stored, pref) => {
    const e = freshEngine();
    if (stored !== null) host.settings.set('tema_idioma', stored);
    host.settings.set('temas_externos', JSON.stringify([JSON.stringify(pack('alba'))]));
    idiomaPref.pref = 'ja';
    await initTemas(e);
    expect(idiomaPref.pref).toBe(pref);
  });

  it('keeps the language in force when it cannot be read', async () => {
    const e = freshEngine();
    host.failingKeys.set('tema_idioma', { read: true });
    idiomaPref.pref = 'de';
    await initTemas(e);
    expect(idiomaPref.pref).toBe('de');
  });

  it('shows the last valid story for a stored choice that is gone, and never writes the choice', async () => {
    const e = freshEngine();
    host.settings.set('tema', 'borrada');
    host.settings.set('tema_ultimo_valido', 'bruma');
    host.settings.set('temas_externos', JSON.stringify([JSON.stringify(pack('alba')), JSON.stringify(pack('bruma'))]));
    await initTemas(e);
    await settle();
    expect(e.temaState.id).toBe('bruma');
    expect(host.settings.get('tema')).toBe('borrada');
    expect(temaWrites()).toEqual([['tema_ultimo_valido', 'bruma']]);
  });

  it('keeps a story the user picked while it was still starting', async () => {
    // A slow start: the page is already usable, and the user's pick (whose
    // store failed here) must not be undone when start-up reaches its end.
    const e = freshEngine();
    host.settings.set('tema', 'bruma');
    host.failingKeys.set('tema', { write: true });
    registerTemaPack(pack('alba', { colores: { acento: '#aa0000' } }), {}, e);
    registerTemaPack(pack('bruma', { colores: { acento: '#0000bb' } }), {}, e);
    const starting = initTemas(e);
    await switchTema('alba', e);
    await starting;
    expect(e.temaState.id).toBe('alba');
    expect(page.props.get('--tema-acento')).toBe('#aa0000');
  });

  it('writes nothing when neither the choice nor the last valid story is registered', async () => {
    const e = freshEngine();
    host.settings.set('tema', 'borrada');
    await initTemas(e);
    await settle();
    expect(e.temaState.id).toBe('montana');
    expect(e.temaState.actual).toBeNull();
    expect(temaWrites()).toEqual([]);
  });

  it('registers imported packs in order, skips broken ones, and lets an installed package replace one in place', async () => {
    const e = freshEngine();
    host.settings.set(
      'temas_externos',
      JSON.stringify([
        JSON.stringify(pack('alba')),
        '{not json',
        JSON.stringify(pack('X')),
        JSON.stringify(pack('bruma')),
      ]),
    );
    host.answers.set('list_theme_packages', () => [
      { json: JSON.stringify(pack('alba', { textos: { en: { nombre: 'Alba instalada' } } })), assets: {} },
      { json: '[]', assets: {} },
    ]);
    host.settings.set('tema', 'alba');
    host.settings.set('tema_idioma', 'en');
    await initTemas(e);
    expect(listTemas(e).map((t) => [t.id, t.nombre, t.externo, t.local])).toEqual([
      ['alba', 'Alba instalada', false, true],
      ['bruma', 'BRUMA', true, false],
    ]);
    expect(e.temaState.actual?.nombre).toBe('Alba instalada');
  });

  it('compiles every pack for the stored language', async () => {
    const e = freshEngine();
    host.settings.set('tema_idioma', 'es');
    host.settings.set('tema', 'alba');
    host.settings.set('temas_externos', JSON.stringify([JSON.stringify(pack('alba'))]));
    await initTemas(e);
    expect(e.temaState.actual?.nombre).toBe('es-alba');
    expect(temaIdiomas('alba', e)).toEqual(['en', 'es']);
    expect(temaIdiomas('nada', e)).toEqual([]);
  });
});

describe('the language select', () => {
  it('switches the language, compiles the stories anew, then stores the choice', async () => {
    const e = freshEngine();
    registerTemaPack(pack('alba'), {}, e);
    activateTema('alba', e);
    await settle();
    host.invoke.mockClear();
    await setTemaIdioma('es', e);
    expect(idiomaPref.pref).toBe('es');
    expect(e.temaState.actual?.nombre).toBe('es-alba');
    expect(host.writes('tema_idioma')).toEqual([['tema_idioma', 'es']]);
  });

  it('puts a language in force only once its texts are in memory, one change after another', async () => {
    const e = freshEngine();
    const source = pack('alba', { textos: { en: { nombre: 'ALBA' }, de: undefined, fr: undefined } });
    const waiting = new Map<string, () => void>();
    // Loads a language's texts into the pack when released.
    addLanguageLoader(
      (code) =>
        new Promise<void>((resolve) =>
          waiting.set(code, () => {
            (source.textos as Record<string, unknown>)[code] = { nombre: `${code}-alba` };
            resolve();
          }),
        ),
      e,
    );
    registerTemaPack(source, {}, e);
    activateTema('alba', e);
    const first = setTemaIdioma('de', e);
    const second = setTemaIdioma('fr', e);
    await settle();
    expect([idiomaPref.pref, e.temaState.actual?.nombre, [...waiting.keys()]]).toEqual(['en', 'ALBA', ['de']]);
    waiting.get('de')!();
    await settle();
    expect([idiomaPref.pref, e.temaState.actual?.nombre]).toEqual(['de', 'de-alba']);
    waiting.get('fr')!();
    await Promise.all([first, second]);
    expect([idiomaPref.pref, e.temaState.actual?.nombre]).toEqual(['fr', 'fr-alba']);
    expect(host.writes('tema_idioma')).toEqual([
      ['tema_idioma', 'de'],
      ['tema_idioma', 'fr'],
    ]);
    expect(temaIdiomas('alba', e)).toEqual(['en', 'de', 'fr']);
  });

  it('puts a language in force even when part of its texts fails to load', async () => {
    const e = freshEngine();
    addLanguageLoader(() => Promise.reject(new Error('no such script')), e);
    await setTemaIdioma('ko', e);
    expect(idiomaPref.pref).toBe('ko');
  });

  it.each([[''], [null], [undefined]])(
    'stores "auto" for %j and keeps the choice when the store fails',
    async (code) => {
      const e = freshEngine();
      host.failingKeys.set('tema_idioma', { write: true });
      await expect(setTemaIdioma(code, e)).resolves.toBeUndefined();
      expect(idiomaPref.pref).toBe('auto');
    },
  );
});

describe('a story registered by its stand-in', () => {
  const standIn = pack('alba', { colores: { acento: '#aa0000' } });
  const whole = (lang: string) =>
    pack('alba', {
      colores: { acento: '#aa0000' },
      css: { borde: '#101010' },
      textos: { en: { nombre: `whole-${lang}` } },
    });

  it('is listed as it is, and comes whole in its place when first chosen, for the language in force', async () => {
    const e = freshEngine();
    const load = vi.fn(async (lang: string) => whole(lang));
    registerTemaPack(pack('bruma'), {}, e);
    registerTemaPack(standIn, { whole: load }, e);
    expect(listTemas(e).map((t) => t.nombre)).toEqual(['BRUMA', 'ALBA']);
    await switchTema('alba', e);
    await switchTema('bruma', e);
    await switchTema('alba', e);
    expect(load.mock.calls).toEqual([['en']]);
    expect(listTemas(e).map((t) => t.nombre)).toEqual(['BRUMA', 'whole-en']);
    expect(page.props.get('--tema-borde')).toBe('#101010');
  });

  it('gives way to a pack registered under its id while it was loading, and stays when it cannot load', async () => {
    const e = freshEngine();
    let release = () => {};
    registerTemaPack(standIn, { whole: (lang) => new Promise((r) => (release = () => r(whole(lang)))) }, e);
    const choosing = switchTema('alba', e);
    await settle();
    registerTemaPack(pack('alba', { textos: { en: { nombre: 'Alba instalada' } } }), { local: true }, e);
    release();
    await choosing;
    expect(e.temaState.actual?.nombre).toBe('Alba instalada');

    const f = freshEngine();
    registerTemaPack(standIn, { whole: () => Promise.reject(new Error('gone')) }, f);
    await switchTema('alba', f);
    expect([f.temaState.id, f.temaState.actual?.nombre]).toEqual(['alba', 'ALBA']);
  });
});

describe('stories from a file', () => {
  it('refuses a text that is not JSON, or not a valid pack, and stores nothing', async () => {
    const e = freshEngine();
    await expect(importTemaPack('{nope', e)).rejects.toThrow('El archivo no es un JSON válido.');
    await expect(importTemaPack('[]', e)).rejects.toThrow('Formato de tema no soportado (se esperaba formato: 1).');
    await expect(importTemaPack(JSON.stringify(pack('alba', { colores: {} })), e)).rejects.toThrow(
      'El tema no define colores.acento (#rrggbb).',
    );
    expect(host.calls).toEqual([]);
    expect(listTemas(e)).toEqual([]);
  });

  it('keeps one text per id, drops unreadable ones, and registers the story as imported', async () => {
    const e = freshEngine();
    host.settings.set(
      'temas_externos',
      JSON.stringify(['{broken', JSON.stringify(pack('alba')), JSON.stringify(pack('bruma'))]),
    );
    const text = JSON.stringify(pack('alba', { textos: { en: { nombre: 'Alba 2' } } }));
    const tema = await importTemaPack(text, e);
    expect(tema).toMatchObject({ id: 'alba', nombre: 'Alba 2', externo: true, local: false });
    expect(JSON.parse(host.settings.get('temas_externos')!)).toEqual([JSON.stringify(pack('bruma')), text]);
  });

  it('fails without writing when the stored list cannot be read', async () => {
    const e = freshEngine();
    host.failingKeys.set('temas_externos', { read: true });
    await expect(importTemaPack(JSON.stringify(pack('alba')), e)).rejects.toThrow('database is locked');
    expect(host.writes()).toEqual([]);
    expect(listTemas(e)).toEqual([]);
  });

  it('keeps two quick imports both', async () => {
    const e = freshEngine();
    await Promise.all([
      importTemaPack(JSON.stringify(pack('alba')), e),
      importTemaPack(JSON.stringify(pack('bruma')), e),
    ]);
    expect(JSON.parse(host.settings.get('temas_externos')!).map((t: string) => JSON.parse(t).id)).toEqual([
      'alba',
      'bruma',
    ]);
  });

  it('removes an imported story; the default one takes over when it was active', async () => {
    const e = freshEngine();
    await importTemaPack(JSON.stringify(pack('alba')), e);
    await switchTema('alba', e);
    await removeTemaExterno('alba', e);
    expect(listTemas(e)).toEqual([]);
    expect(host.settings.get('temas_externos')).toBe('[]');
    expect(e.temaState.id).toBe('montana');
    expect(host.settings.get('tema')).toBe('montana');
  });

  it('leaves a story that could not be removed from the stored list where it was', async () => {
    const e = freshEngine();
    await importTemaPack(JSON.stringify(pack('alba')), e);
    await switchTema('alba', e);
    host.failingKeys.set('temas_externos', { write: true });
    await expect(removeTemaExterno('alba', e)).rejects.toBe('database is locked');
    expect(listTemas(e).map((t) => t.id)).toEqual(['alba']);
    expect(e.temaState.id).toBe('alba');
  });

  it('removes only stories imported from a file', async () => {
    const e = freshEngine();
    registerTemaPack(pack('alba'), { local: true }, e);
    await removeTemaExterno('alba', e);
    expect(listTemas(e).map((t) => t.id)).toEqual(['alba']);
    expect(host.calls).toEqual([]);
  });
});

describe('an installed package just installed', () => {
  it('is registered with its files, or named as missing', async () => {
    const e = freshEngine();
    host.answers.set('list_theme_packages', () => [
      { json: 'nope', assets: {} },
      { json: JSON.stringify(pack('alba')), assets: { 'a.png': 'data:image/png;base64,AA' } },
    ]);
    expect(await loadInstalledTema('alba', e)).toMatchObject({
      id: 'alba',
      local: true,
      assets: { 'a.png': 'data:image/png;base64,AA' },
    });
    await expect(loadInstalledTema('bruma', e)).rejects.toThrow('La historia no aparece instalada tras la descarga.');
  });
});

describe("the day's chance items", () => {
  it('draws once when two first evaluations of a day start together: both answer that pick', async () => {
    const e = freshEngine();
    const clima = [
      { id: 'lluvia', aparece: { por: 'azar', prob: 0.4 } },
      { id: 'niebla', aparece: { por: 'azar', prob: 0.4 } },
    ];
    const ctx = {
      nivel: 1,
      anclasHechas: 1,
      objetosGanados: new Set<string>(),
      logros: [],
      variables: {},
      oscuro: false,
      elecciones: {},
    };
    const draws = [0.1, 0.9, 0.9];
    const random = vi.spyOn(Math, 'random').mockImplementation(() => draws.shift() ?? 0.9);
    try {
      const picks = await Promise.all([
        dailyPick('clima', 'alba', clima, ctx, e),
        dailyPick('clima', 'alba', clima, ctx, e),
      ]);
      expect(picks).toEqual(['lluvia', 'lluvia']);
      expect(random).toHaveBeenCalledTimes(1);
      expect(host.writes('aparece_azar_')).toEqual([
        ['aparece_azar_id_clima_alba', 'lluvia'],
        ['aparece_azar_fecha_clima_alba', expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/)],
      ]);
    } finally {
      random.mockRestore();
    }
  });
});

describe('an engine of its own', () => {
  it('leaves the page’s engine, story and progress alone through start-up, a switch, an import and a language', async () => {
    const e = freshEngine();
    host.settings.set('temas_externos', JSON.stringify([JSON.stringify(pack('alba'))]));
    registerTemaPack(pack('montana'), {}, e);
    await initTemas(e);
    await switchTema('alba', e);
    await importTemaPack(JSON.stringify(pack('bruma')), e);
    await removeTemaExterno('alba', e);
    await setTemaIdioma('es', e);
    await settle();
    expect(listTemas(e).map((t) => t.nombre)).toEqual(['es-montana', 'es-bruma']);
    expect(e.progress.viajeState.loaded).toBe(true);
    expect([storyEngine.temaRegistry.size, temaState.id, temaState.actual]).toEqual([0, 'montana', null]);
    expect([storyProgress.viajeState.loaded, storyProgress.viajeSeed.seed]).toEqual([false, 0]);
  });
});
