import { beforeEach, describe, expect, it, vi } from 'vitest';
import { idiomaPref } from '$base/texts';
import { createStoryEngine } from '$story';
import { createBuiltinPacks } from '$story/builtin';
import { RecordingHost, settle, sourcePack } from '$story/testing';
import { registerBuiltinStories } from './stories';

const page = vi.hoisted(() => ({ props: new Map<string, string>() }));
const hosts = vi.hoisted(() => ({ current: null as unknown as { invoke: (n: string, a?: Record<string, unknown>) => Promise<unknown> } }));

vi.mock('$base/invoke', async (original) => ({
  ...(await original<object>()),
  invoke: (name: string, args?: Record<string, unknown>) => hosts.current.invoke(name, args)
}));
vi.mock('$story/page-style', () => ({
  systemPrefersDark: () => false,
  setDarkClass: () => {},
  setRootStyle: (name: string, value: string | null) => (value === null ? page.props.delete(name) : page.props.set(name, value)),
  setKeyframes: () => {},
  onSchemeTriggers: () => {}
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

// The page's start: the stories registered as the layout module loads (what
// the first screen waits for), then the engine's start-up at mount.
async function start() {
  const engine = createStoryEngine();
  const builtin = createBuiltinPacks();
  await registerBuiltinStories(engine, builtin);
  const atFirstScreen = { id: engine.temaState.id, nombre: engine.temaState.actual?.nombre, acento: page.props.get('--tema-acento') };
  await engine.initTemas();
  await settle();
  return { engine, builtin, atFirstScreen };
}

const loaded = (builtin: ReturnType<typeof createBuiltinPacks>) =>
  builtin.packs.map((p) => [p.id, Object.entries(p.textos).filter(([, t]) => t !== undefined).map(([lang]) => lang)]);

describe('the built-in stories at start', () => {
  it('are registered in order, the mountain trail showing on the first screen of a fresh start and staying', async () => {
    const { engine, atFirstScreen } = await start();
    expect(atFirstScreen).toEqual({ id: 'montana', nombre: 'Mountain Trail', acento: '#2f9e44' });
    expect(engine.listTemas().map((t) => t.id)).toEqual(['jardin_zen', 'montana', 'quotes']);
    expect(engine.temaState.id).toBe('montana');
    expect(host.writes('tema')).toEqual([['tema_ultimo_valido', 'montana']]);
    // The stored language is read once, for both.
    expect(host.calls.filter((c) => c.name === 'get_setting' && c.args.key === 'tema_idioma')).toHaveLength(1);
  });

  it('give way to the stored choice once the settings are read', async () => {
    host.settings.set('tema', 'quotes');
    const { engine } = await start();
    expect([engine.temaState.id, engine.temaState.actual?.nombre]).toEqual(['quotes', 'Quotes']);
    expect(page.props.get('--tema-acento')).toBe('#6c63ac');
  });

  it('compile for the stored language with only its texts in memory, and list all their languages', async () => {
    host.settings.set('tema_idioma', 'es');
    const { engine, builtin, atFirstScreen } = await start();
    expect(atFirstScreen.nombre).toBe('Sendero de Montaña');
    expect(engine.listTemas().map((t) => [t.nombre, t.idiomaTextos])).toEqual([
      ['Jardín Zen', 'es'],
      ['Sendero de Montaña', 'es'],
      ['Frases', 'es']
    ]);
    expect(loaded(builtin)).toEqual([
      ['jardin_zen', ['es']],
      ['montana', ['es']],
      ['quotes', ['es']]
    ]);
    expect(engine.temaIdiomas('montana')).toEqual(['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko']);
  });

  it('speak English in a language they do not have', async () => {
    host.settings.set('tema_idioma', 'it');
    const { engine, builtin } = await start();
    expect(engine.temaState.actual?.idiomaTextos).toBe('en');
    expect(loaded(builtin).map(([, langs]) => langs)).toEqual([['en'], ['en'], ['en']]);
  });

  it('load another language when it is chosen, and keep the one they had', async () => {
    const { engine, builtin } = await start();
    await engine.setTemaIdioma('ja');
    expect(engine.temaState.actual?.idiomaTextos).toBe('ja');
    expect(loaded(builtin).map(([, langs]) => langs)).toEqual([
      ['en', 'ja'],
      ['en', 'ja'],
      ['en', 'ja']
    ]);
  });

  it.each([
    ['an installed package', 'local'],
    ['a story from a file', 'externo']
  ] as const)('are replaced in place by %s of the same id', async (_, flag) => {
    const own = JSON.stringify(
      sourcePack({ id: 'montana', colores: { acento: '#123456' }, textos: { en: { nombre: 'My Mountain' } } })
    );
    if (flag === 'local') host.answers.set('list_theme_packages', () => [{ json: own, assets: {} }]);
    else host.settings.set('temas_externos', JSON.stringify([own]));
    const { engine, atFirstScreen } = await start();
    expect(atFirstScreen.nombre).toBe('Mountain Trail');
    expect(engine.listTemas().map((t) => [t.id, t.nombre, t[flag]])).toEqual([
      ['jardin_zen', 'Zen Garden', false],
      ['montana', 'My Mountain', true],
      ['quotes', 'Quotes', false]
    ]);
    expect(engine.temaState.actual?.nombre).toBe('My Mountain');
    expect(page.props.get('--tema-acento')).toBe('#123456');
  });
});
