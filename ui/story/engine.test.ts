import { beforeEach, describe, expect, it, vi } from 'vitest';
import { idiomaPref } from '$base/texts';
import { createStoryEngine } from './engine.svelte';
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
  return { ...createStoryEngine(), idiomaPref };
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
    e.registerTemaPack(pack('alba'));
    e.registerTemaPack(pack('bruma'));
    e.activateTema('alba');
    await settle();
    expect(temaWrites()).toEqual([['tema_ultimo_valido', 'alba']]);
    host.calls = [];
    await e.switchTema('bruma');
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
    e.registerTemaPack(pack('montana'));
    e.registerTemaPack(pack('alba'));
    e.activateTema('alba');
    await settle();
    host.calls = [];
    await e.switchTema('nada');
    await settle();
    expect(e.temaState.id).toBe('montana');
    expect(temaWrites()).toEqual([['tema', 'montana']]);
  });

  it('starts the progress loaders only when the story changes', async () => {
    const e = freshEngine();
    e.registerTemaPack(pack('alba'));
    e.activateTema('alba');
    await settle();
    const reads = host.count('get_setting');
    expect(reads).toBeGreaterThan(0);
    e.activateTema('alba');
    await settle();
    expect(host.count('get_setting')).toBe(reads);
  });

  it('shows the default story as soon as it is registered, before start-up', async () => {
    const e = freshEngine();
    e.registerTemaPack(pack('alba'));
    expect(e.temaState.actual).toBeNull();
    e.registerTemaPack(pack('montana', { colores: { acento: '#2f9e44' } }));
    expect(e.temaState.actual?.id).toBe('montana');
    expect(page.props.get('--tema-acento')).toBe('#2f9e44');
    expect(host.calls).toEqual([]);
  });

  it('calls the re-apply listener after each application', async () => {
    const e = freshEngine();
    e.registerTemaPack(pack('alba'));
    const listener = vi.fn();
    e.setReapplyListener(listener);
    e.activateTema('alba');
    e.reapplyTema();
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe('applying a story', () => {
  it('follows the system under "auto" and sets only the accent pair without a dark map', async () => {
    const e = freshEngine();
    page.systemDark = true;
    e.registerTemaPack(
      pack('alba', { colores: { acento: '#112233', acentoText: '#ffffff' }, css: { suave: '#eeeeee' } }),
    );
    e.activateTema('alba');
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
    e.registerTemaPack(pack('alba', { esquema: 'oscuro', cssDark: { borde: '#333333', 'fondo-app': '#101010' } }));
    e.registerTemaPack(pack('bruma', { esquema: 'claro', css: { texto: '#222222' } }));
    e.activateTema('alba');
    expect(page.props.get('--tema-borde')).toBe('#333333');
    expect(e.temaState.fondoApp).toBe('#101010');
    e.activateTema('bruma');
    expect(page.dark).toBe(false);
    expect(page.props.has('--tema-borde')).toBe(false);
    expect(page.props.get('--tema-texto')).toBe('#222222');
    expect(e.temaState.fondoApp).toBe('');
  });

  it("points an installed story's own files at their data and leaves out values that load from outside", async () => {
    const e = freshEngine();
    e.registerTemaPack(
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
    );
    e.activateTema('alba');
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
    e.idiomaPref.pref = 'ja';
    await e.initTemas();
    expect(e.idiomaPref.pref).toBe(pref);
  });

  it('keeps the language in force when it cannot be read', async () => {
    const e = freshEngine();
    host.failingKeys.set('tema_idioma', { read: true });
    e.idiomaPref.pref = 'de';
    await e.initTemas();
    expect(e.idiomaPref.pref).toBe('de');
  });

  it('shows the last valid story for a stored choice that is gone, and never writes the choice', async () => {
    const e = freshEngine();
    host.settings.set('tema', 'borrada');
    host.settings.set('tema_ultimo_valido', 'bruma');
    host.settings.set('temas_externos', JSON.stringify([JSON.stringify(pack('alba')), JSON.stringify(pack('bruma'))]));
    await e.initTemas();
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
    e.registerTemaPack(pack('alba', { colores: { acento: '#aa0000' } }));
    e.registerTemaPack(pack('bruma', { colores: { acento: '#0000bb' } }));
    const starting = e.initTemas();
    await e.switchTema('alba');
    await starting;
    expect(e.temaState.id).toBe('alba');
    expect(page.props.get('--tema-acento')).toBe('#aa0000');
  });

  it('writes nothing when neither the choice nor the last valid story is registered', async () => {
    const e = freshEngine();
    host.settings.set('tema', 'borrada');
    await e.initTemas();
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
    await e.initTemas();
    expect(e.listTemas().map((t) => [t.id, t.nombre, t.externo, t.local])).toEqual([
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
    await e.initTemas();
    expect(e.temaState.actual?.nombre).toBe('es-alba');
    expect(e.temaIdiomas('alba')).toEqual(['en', 'es']);
    expect(e.temaIdiomas('nada')).toEqual([]);
  });
});

describe('the language select', () => {
  it('switches the language, compiles the stories anew, then stores the choice', async () => {
    const e = freshEngine();
    e.registerTemaPack(pack('alba'));
    e.activateTema('alba');
    await settle();
    host.invoke.mockClear();
    await e.setTemaIdioma('es');
    expect(e.idiomaPref.pref).toBe('es');
    expect(e.temaState.actual?.nombre).toBe('es-alba');
    expect(host.writes('tema_idioma')).toEqual([['tema_idioma', 'es']]);
  });

  it('puts a language in force only once its texts are in memory, one change after another', async () => {
    const e = freshEngine();
    const source = pack('alba', { textos: { en: { nombre: 'ALBA' }, de: undefined, fr: undefined } });
    const waiting = new Map<string, () => void>();
    // Loads a language's texts into the pack when released.
    e.addLanguageLoader(
      (code) =>
        new Promise<void>((resolve) =>
          waiting.set(code, () => {
            (source.textos as Record<string, unknown>)[code] = { nombre: `${code}-alba` };
            resolve();
          }),
        ),
    );
    e.registerTemaPack(source);
    e.activateTema('alba');
    const first = e.setTemaIdioma('de');
    const second = e.setTemaIdioma('fr');
    await settle();
    expect([e.idiomaPref.pref, e.temaState.actual?.nombre, [...waiting.keys()]]).toEqual(['en', 'ALBA', ['de']]);
    waiting.get('de')!();
    await settle();
    expect([e.idiomaPref.pref, e.temaState.actual?.nombre]).toEqual(['de', 'de-alba']);
    waiting.get('fr')!();
    await Promise.all([first, second]);
    expect([e.idiomaPref.pref, e.temaState.actual?.nombre]).toEqual(['fr', 'fr-alba']);
    expect(host.writes('tema_idioma')).toEqual([
      ['tema_idioma', 'de'],
      ['tema_idioma', 'fr'],
    ]);
    expect(e.temaIdiomas('alba')).toEqual(['en', 'de', 'fr']);
  });

  it('puts a language in force even when part of its texts fails to load', async () => {
    const e = freshEngine();
    e.addLanguageLoader(() => Promise.reject(new Error('no such script')));
    await e.setTemaIdioma('ko');
    expect(e.idiomaPref.pref).toBe('ko');
  });

  it.each([[''], [null], [undefined]])(
    'stores "auto" for %j and keeps the choice when the store fails',
    async (code) => {
      const e = freshEngine();
      host.failingKeys.set('tema_idioma', { write: true });
      await expect(e.setTemaIdioma(code)).resolves.toBeUndefined();
      expect(e.idiomaPref.pref).toBe('auto');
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
    e.registerTemaPack(pack('bruma'));
    e.registerTemaPack(standIn, { whole: load });
    expect(e.listTemas().map((t) => t.nombre)).toEqual(['BRUMA', 'ALBA']);
    await e.switchTema('alba');
    await e.switchTema('bruma');
    await e.switchTema('alba');
    expect(load.mock.calls).toEqual([['en']]);
    expect(e.listTemas().map((t) => t.nombre)).toEqual(['BRUMA', 'whole-en']);
    expect(page.props.get('--tema-borde')).toBe('#101010');
  });

  it('gives way to a pack registered under its id while it was loading, and stays when it cannot load', async () => {
    const e = freshEngine();
    let release = () => {};
    e.registerTemaPack(standIn, { whole: (lang) => new Promise((r) => (release = () => r(whole(lang)))) });
    const choosing = e.switchTema('alba');
    await settle();
    e.registerTemaPack(pack('alba', { textos: { en: { nombre: 'Alba instalada' } } }), { local: true });
    release();
    await choosing;
    expect(e.temaState.actual?.nombre).toBe('Alba instalada');

    const f = freshEngine();
    f.registerTemaPack(standIn, { whole: () => Promise.reject(new Error('gone')) });
    await f.switchTema('alba');
    expect([f.temaState.id, f.temaState.actual?.nombre]).toEqual(['alba', 'ALBA']);
  });
});

describe('stories from a file', () => {
  it('refuses a text that is not JSON, or not a valid pack, and stores nothing', async () => {
    const e = freshEngine();
    await expect(e.importTemaPack('{nope')).rejects.toThrow('El archivo no es un JSON válido.');
    await expect(e.importTemaPack('[]')).rejects.toThrow('Formato de tema no soportado (se esperaba formato: 1).');
    await expect(e.importTemaPack(JSON.stringify(pack('alba', { colores: {} })))).rejects.toThrow(
      'El tema no define colores.acento (#rrggbb).',
    );
    expect(host.calls).toEqual([]);
    expect(e.listTemas()).toEqual([]);
  });

  it('keeps one text per id, drops unreadable ones, and registers the story as imported', async () => {
    const e = freshEngine();
    host.settings.set(
      'temas_externos',
      JSON.stringify(['{broken', JSON.stringify(pack('alba')), JSON.stringify(pack('bruma'))]),
    );
    const text = JSON.stringify(pack('alba', { textos: { en: { nombre: 'Alba 2' } } }));
    const tema = await e.importTemaPack(text);
    expect(tema).toMatchObject({ id: 'alba', nombre: 'Alba 2', externo: true, local: false });
    expect(JSON.parse(host.settings.get('temas_externos')!)).toEqual([JSON.stringify(pack('bruma')), text]);
  });

  it('fails without writing when the stored list cannot be read', async () => {
    const e = freshEngine();
    host.failingKeys.set('temas_externos', { read: true });
    await expect(e.importTemaPack(JSON.stringify(pack('alba')))).rejects.toThrow('database is locked');
    expect(host.writes()).toEqual([]);
    expect(e.listTemas()).toEqual([]);
  });

  it('keeps two quick imports both', async () => {
    const e = freshEngine();
    await Promise.all([
      e.importTemaPack(JSON.stringify(pack('alba'))),
      e.importTemaPack(JSON.stringify(pack('bruma'))),
    ]);
    expect(JSON.parse(host.settings.get('temas_externos')!).map((t: string) => JSON.parse(t).id)).toEqual([
      'alba',
      'bruma',
    ]);
  });

  it('removes an imported story; the default one takes over when it was active', async () => {
    const e = freshEngine();
    await e.importTemaPack(JSON.stringify(pack('alba')));
    await e.switchTema('alba');
    await e.removeTemaExterno('alba');
    expect(e.listTemas()).toEqual([]);
    expect(host.settings.get('temas_externos')).toBe('[]');
    expect(e.temaState.id).toBe('montana');
    expect(host.settings.get('tema')).toBe('montana');
  });

  it('leaves a story that could not be removed from the stored list where it was', async () => {
    const e = freshEngine();
    await e.importTemaPack(JSON.stringify(pack('alba')));
    await e.switchTema('alba');
    host.failingKeys.set('temas_externos', { write: true });
    await expect(e.removeTemaExterno('alba')).rejects.toBe('database is locked');
    expect(e.listTemas().map((t) => t.id)).toEqual(['alba']);
    expect(e.temaState.id).toBe('alba');
  });

  it('removes only stories imported from a file', async () => {
    const e = freshEngine();
    e.registerTemaPack(pack('alba'), { local: true });
    await e.removeTemaExterno('alba');
    expect(e.listTemas().map((t) => t.id)).toEqual(['alba']);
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
    expect(await e.loadInstalledTema('alba')).toMatchObject({
      id: 'alba',
      local: true,
      assets: { 'a.png': 'data:image/png;base64,AA' },
    });
    await expect(e.loadInstalledTema('bruma')).rejects.toThrow('La historia no aparece instalada tras la descarga.');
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
        e.dailyPick('clima', 'alba', clima, ctx),
        e.dailyPick('clima', 'alba', clima, ctx),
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
