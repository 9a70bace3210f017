import { beforeEach, describe, expect, it, vi } from 'vitest';
import { idiomaPref } from '$base/texts';
import { initTemas, listTemas, setTemaIdioma, StoryEngine, switchTema, temaIdiomas } from '$story';
import { BUILTIN_STORIES, createBuiltinPacks } from '$story/builtin';
import { RecordingHost, settle, sourcePack } from '$story/testing';
import { registerBuiltinStories } from './stories';

const page = vi.hoisted(() => ({ props: new Map<string, string>() }));
const hosts = vi.hoisted(() => ({
  current: null as unknown as { invoke: (n: string, a?: Record<string, unknown>) => Promise<unknown> },
}));

vi.mock('$base/invoke', async (original) => ({
  ...(await original<object>()),
  invoke: (name: string, args?: Record<string, unknown>) => hosts.current.invoke(name, args),
}));
vi.mock('$story/page-style', () => ({
  systemPrefersDark: () => false,
  setDarkClass: () => {},
  setRootStyle: (name: string, value: string | null) =>
    value === null ? page.props.delete(name) : page.props.set(name, value),
  setKeyframes: () => {},
  onSchemeTriggers: () => {},
}));

let host: RecordingHost;

beforeEach(() => {
  host = new RecordingHost();
  host.answers.set('get_gamification', () => ({ xp: 0, level: 1, logros: [] }));
  host.answers.set('list_theme_packages', () => []);
  hosts.current = host;
  page.props.clear();
  idiomaPref.pref = 'auto';
  vi.stubGlobal('navigator', { language: 'en-US' });
});

// The built-in stories, each load counted as "story" (its structure) or
// "story:lang" (its texts in that language).
function countedStories() {
  const loads: string[] = [];
  const counted =
    <T>(name: string, load: () => Promise<T>) =>
    () => {
      loads.push(name);
      return load();
    };
  const stories = BUILTIN_STORIES.map((s) => ({
    ...s,
    estructura: counted(s.identidad.id, s.estructura),
    textos: Object.fromEntries(
      Object.entries(s.textos).map(([lang, load]) => [lang, counted(`${s.identidad.id}:${lang}`, load)]),
    ),
  }));
  return { stories, loads };
}

// The page's start: the stories registered as the layout module loads (what
// the first screen waits for), then the engine's start-up at mount.
async function start() {
  const engine = new StoryEngine();
  const { stories, loads } = countedStories();
  await registerBuiltinStories(engine, createBuiltinPacks(stories));
  const atFirstScreen = {
    id: engine.temaState.id,
    nombre: engine.temaState.actual?.nombre,
    acento: page.props.get('--tema-acento'),
    loads: [...loads].sort(),
  };
  await initTemas(engine);
  await settle();
  return { engine, loads, atFirstScreen };
}

describe('the built-in stories at start', () => {
  it('are registered in order, only the mountain trail whole, showing on the first screen of a fresh start and staying', async () => {
    const { engine, loads, atFirstScreen } = await start();
    expect(atFirstScreen).toEqual({
      id: 'montana',
      nombre: 'Mountain Trail',
      acento: '#2f9e44',
      loads: ['montana', 'montana:en'],
    });
    expect(listTemas(engine).map((t) => [t.id, t.nombre, t.colores.acento])).toEqual([
      ['jardin_zen', 'Zen Garden', '#5b8266'],
      ['montana', 'Mountain Trail', '#2f9e44'],
      ['quotes', 'Quotes', '#6c63ac'],
    ]);
    expect([engine.temaState.id, engine.temaState.actual?.objetos.length]).toEqual(['montana', 16]);
    expect(host.writes('tema')).toEqual([['tema_ultimo_valido', 'montana']]);
    expect(loads.sort()).toEqual(['montana', 'montana:en']);
    // The stored language is read once, for both.
    expect(host.calls.filter((c) => c.name === 'get_setting' && c.args.key === 'tema_idioma')).toHaveLength(1);
  });

  it('give way to the stored choice once the settings are read, which comes whole', async () => {
    host.settings.set('tema', 'quotes');
    const { engine, loads } = await start();
    expect([engine.temaState.id, engine.temaState.actual?.nombre]).toEqual(['quotes', 'Quotes']);
    expect(JSON.stringify(engine.temaState.actual?.gen)).toContain('Persistence');
    expect(page.props.get('--tema-fondo')).toMatch(/^url\("data:image\/svg\+xml,/);
    expect(page.props.get('--tema-acento')).toBe('#6c63ac');
    expect(loads.filter((l) => l.startsWith('quotes'))).toEqual(['quotes', 'quotes:en']);
  });

  it('compile for the stored language with only its texts in memory, and list all their languages', async () => {
    host.settings.set('tema_idioma', 'es');
    const { engine, loads, atFirstScreen } = await start();
    expect(atFirstScreen.nombre).toBe('Sendero de Montaña');
    expect(listTemas(engine).map((t) => [t.nombre, t.idiomaTextos])).toEqual([
      ['Jardín Zen', 'es'],
      ['Sendero de Montaña', 'es'],
      ['Frases', 'es'],
    ]);
    expect(loads.sort()).toEqual(['montana', 'montana:es']);
    for (const id of ['jardin_zen', 'montana'])
      expect(temaIdiomas(id, engine)).toEqual(['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko']);
  });

  it('speak English in a language they do not have', async () => {
    host.settings.set('tema_idioma', 'it');
    const { engine, loads } = await start();
    expect(engine.temaState.actual?.idiomaTextos).toBe('en');
    expect(listTemas(engine).map((t) => t.nombre)).toEqual(['Zen Garden', 'Mountain Trail', 'Quotes']);
    expect(loads.sort()).toEqual(['montana', 'montana:en']);
  });

  it('load a story whole when it is chosen, and then a new language for every story shown so far', async () => {
    const { engine, loads } = await start();
    await switchTema('jardin_zen', engine);
    expect([
      engine.temaState.id,
      engine.temaState.actual?.objetos.length,
      engine.temaState.actual?.idiomaTextos,
    ]).toEqual(['jardin_zen', 27, 'en']);
    expect(listTemas(engine).map((t) => t.id)).toEqual(['jardin_zen', 'montana', 'quotes']);
    loads.length = 0;
    await setTemaIdioma('ja', engine);
    expect(engine.temaState.actual?.idiomaTextos).toBe('ja');
    expect(engine.temaState.actual?.nombre).toBe('禅の庭');
    expect(loads.sort()).toEqual(['jardin_zen:ja', 'montana:ja']);
    expect(listTemas(engine).map((t) => t.nombre)).toEqual(['禅の庭', '山の小道', '名言']);
  });

  it.each([
    ['an installed package', 'local'],
    ['a story from a file', 'externo'],
  ] as const)(
    'are replaced in place by %s of the same id, which shows without loading the built-in one',
    async (_, flag) => {
      const own = (id: string) =>
        JSON.stringify(sourcePack({ id, colores: { acento: '#123456' }, textos: { en: { nombre: 'My ' + id } } }));
      if (flag === 'local')
        host.answers.set('list_theme_packages', () => [
          { json: own('montana'), assets: {} },
          { json: own('quotes'), assets: {} },
        ]);
      else host.settings.set('temas_externos', JSON.stringify([own('montana'), own('quotes')]));
      host.settings.set('tema', 'quotes');
      const { engine, loads, atFirstScreen } = await start();
      expect(atFirstScreen.nombre).toBe('Mountain Trail');
      expect(listTemas(engine).map((t) => [t.id, t.nombre, t[flag]])).toEqual([
        ['jardin_zen', 'Zen Garden', false],
        ['montana', 'My montana', true],
        ['quotes', 'My quotes', true],
      ]);
      expect(engine.temaState.actual?.nombre).toBe('My quotes');
      expect(page.props.get('--tema-acento')).toBe('#123456');
      await switchTema('montana', engine);
      expect(engine.temaState.actual?.nombre).toBe('My montana');
      expect(loads.filter((l) => l.startsWith('quotes'))).toEqual([]);
    },
  );
});
