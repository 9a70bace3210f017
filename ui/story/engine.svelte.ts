// The story engine: which story packs exist, which one is active, and what the
// active one changes on the page (colours and style properties, the light or
// dark scheme, its keyframes). Packs come from three sources, registered in
// this order so that a later one replaces an earlier one of the same id: the
// built-in stories (when the interface loads), the packs imported from a file
// (kept in `temas_externos`), and the installed packages.
//
// Settings written: `tema` only when the user switches stories, never at
// start-up; `tema_ultimo_valido` whenever a registered story is activated;
// `temas_externos` by import and removal.

import { SvelteMap } from 'svelte/reactivity';
import { localDate } from '$base/clock';
import { errorText, invoke } from '$base/invoke';
import { parseJson } from '$base/own';
import { getSetting, setSetting } from '$base/settings';
import { loadTable } from '$base/texts/catalogue';
import { idiomaActual, idiomaDe, idiomaPref } from '$base/texts/language.svelte';
import type { CondicionContexto } from './journey/conditions';
import { azarDateKey, dailyAzarPick, type AzarItem } from './journey/daily-pick';
import { compileTemaPack, isKeyframesOnly, packLanguages, type TemaCompilado } from './pack';
import { onSchemeTriggers, setDarkClass, setKeyframes, setRootStyle, systemPrefersDark } from './page-style';
import { createStoryProgress, storyProgress, type StoryProgress } from './progress.svelte';
import type { ThemePackage } from './records';
import { fromOutside, storyStyleValue } from './style-values';
import { DEFAULT_TEMA, TemaStateRecord, temaState } from './tema-state.svelte';
import { createWriteQueue } from './write-queue';

export interface TemaFlags {
  externo?: boolean;
  local?: boolean;
  assets?: Record<string, string>;
  // For a pack registered by its stand-in (its id, colours and names only, all
  // the stories list shows): brings the whole pack, with the texts of the
  // language asked for, before the story is first shown.
  whole?: (lang: string) => Promise<unknown>;
}

interface TemaSource {
  pack: unknown;
  flags: Required<Pick<TemaFlags, 'externo' | 'local'>> & Pick<TemaFlags, 'assets'>;
  whole?: TemaFlags['whole'];
}

const EXTERNOS = 'temas_externos';
const NOT_JSON = 'El archivo no es un JSON válido.';

function compiled(source: TemaSource): TemaCompilado {
  const result = compileTemaPack(source.pack, idiomaActual());
  if (!result.ok) throw new Error(result.error);
  return { ...result.pack, ...source.flags };
}

const packId = (pack: unknown) => (pack && typeof pack === 'object' ? (pack as { id?: unknown }).id : undefined);

// The stored pack texts; an unreadable or missing value holds none. A failed
// read fails: writing after it would lose every other imported story.
async function readExternos(): Promise<unknown[]> {
  const parsed = parseJson(await getSetting(EXTERNOS));
  return Array.isArray(parsed) ? parsed : [];
}

// The stored texts without the pack of this id and without texts that no
// longer parse.
const withoutPack = (texts: unknown[], id: string) =>
  texts.filter((t) => {
    const pack = parseJson(t);
    return pack !== undefined && packId(pack) !== id;
  });

async function readOr(key: string, onFailure: string | null): Promise<string | null> {
  try {
    return await getSetting(key);
  } catch {
    return onFailure;
  }
}

// A story engine of its own: its registry, its active story and that story's
// progress. The page has one (below); a test makes a fresh one.
export function createStoryEngine(
  state: TemaStateRecord = new TemaStateRecord(),
  progress: StoryProgress = createStoryProgress(state),
) {
  const temaSources = new Map<string, TemaSource>();
  // The compiled packs by id, for the current language. A replaced id keeps its place.
  const temaRegistry = new SvelteMap<string, TemaCompilado>();
  const queueForKey = createWriteQueue();

  // --- Registry and language ---

  function registerTemaPack(pack: unknown, flags: TemaFlags = {}): TemaCompilado {
    const source: TemaSource = {
      pack,
      flags: { externo: !!flags.externo, local: !!flags.local, assets: flags.assets },
      whole: flags.whole,
    };
    const tema = compiled(source);
    temaSources.set(tema.id, source);
    temaRegistry.set(tema.id, tema);
    // The default story is shown at once, before start-up has read the settings.
    if (tema.id === DEFAULT_TEMA && state.actual === null) {
      state.id = tema.id;
      state.actual = tema;
      applyTema(tema);
    }
    return tema;
  }

  function listTemas(): TemaCompilado[] {
    return [...temaRegistry.values()];
  }

  function temaIdiomas(id: string): string[] {
    const source = temaSources.get(id);
    return source ? packLanguages(source.pack) : [];
  }

  // A pack that no longer compiles keeps its previous compiled form.
  function recompileSources(): void {
    for (const [id, source] of temaSources) {
      try {
        temaRegistry.set(id, compiled(source));
      } catch {
        // Keeps the form it had.
      }
    }
  }

  function recompileTemas(): void {
    recompileSources();
    activateTema(state.id);
  }

  // What a language needs in memory besides the interface's own table: the
  // texts of the packs that load theirs one language at a time (the built-in
  // stories).
  const languageLoaders: Array<(code: string) => Promise<unknown>> = [loadTable];

  function addLanguageLoader(loader: (code: string) => Promise<unknown>): void {
    languageLoaders.push(loader);
  }

  // Resolves once every text of the language is in memory; a second call
  // costs nothing. A part that fails to load is left out (its lookups fall
  // through to English) rather than holding the language back.
  async function loadLanguage(code: string): Promise<void> {
    await Promise.all(languageLoaders.map((load) => load(code).catch(() => {})));
  }

  // Changes of language and the loading of a whole pack run one after another,
  // so a pack is never compiled for a language whose texts it lacks.
  const inTurn = createWriteQueue();
  const turn = <T>(step: () => Promise<T>) => inTurn('idioma', step);
  let languageStart: Promise<void> | null = null;

  // The stored language, read once per page, put in force once its texts are
  // in memory (a failed read keeps the language in force). The first screen
  // waits for it, so it never shows another language's texts first.
  function startLanguage(): Promise<void> {
    languageStart ??= turn(async () => {
      let pref = idiomaPref.pref;
      try {
        const stored = await getSetting('tema_idioma');
        pref = stored ? stored : 'auto';
      } catch {
        // The language in force stays.
      }
      await loadLanguage(idiomaDe(pref));
      idiomaPref.pref = pref;
    });
    return languageStart;
  }

  // The language select's one action: once the language's texts are in
  // memory (the select loads them ahead, so that is at once), the texts
  // change, the stories are compiled for the new language, and the choice is
  // stored (a failed store is not reported: the choice holds until the page
  // is loaded again).
  async function setTemaIdioma(code?: string | null): Promise<void> {
    const pref = code ? code : 'auto';
    await turn(async () => {
      await loadLanguage(idiomaDe(pref));
      idiomaPref.pref = pref;
      recompileTemas();
    });
    await setSetting('tema_idioma', pref).catch(() => {});
  }

  // Replaces a stand-in with its whole pack, in its place; nothing for a pack
  // registered whole. A pack registered meanwhile under the id (an installed
  // one) stays. Called ahead of a choice, it makes the choice show at once.
  function prepareTema(id: string): Promise<void> {
    const source = temaSources.get(id);
    if (!source?.whole) return Promise.resolve();
    return turn(async () => {
      if (temaSources.get(id) !== source || !source.whole) return;
      const pack = await source.whole(idiomaActual());
      if (temaSources.get(id) !== source) return;
      const whole: TemaSource = { pack, flags: source.flags };
      temaRegistry.set(id, compiled(whole));
      temaSources.set(id, whole);
    }).catch(() => {
      // The stand-in stays; the story shows as far as it can.
    });
  }

  // --- Applying a story ---

  // The properties the last application set, to be removed by the next.
  const setByLastApply = new Set<string>();

  function setStoryProperty(name: string, value: string | null): void {
    if (value === null) return;
    setRootStyle(name, value);
    setByLastApply.add(name);
  }

  // Puts a story's look on the page, or takes every story look off for null.
  function applyTema(pack: TemaCompilado | null): void {
    const dark = pack?.esquema === 'oscuro' ? true : pack?.esquema === 'claro' ? false : systemPrefersDark();
    setDarkClass(dark);
    state.oscuro = dark;
    const keyframes = pack?.animaciones;
    setKeyframes(typeof keyframes === 'string' && isKeyframesOnly(keyframes) ? keyframes : '', fromOutside(pack));
    for (const name of setByLastApply) setRootStyle(name, null);
    setByLastApply.clear();
    if (!pack) {
      setRootStyle('--tema-acento', null);
      setRootStyle('--tema-acento-text', null);
      state.fondoApp = '';
      state.suave = '';
      return;
    }
    setStoryProperty('--tema-acento', storyStyleValue(pack.colores.acento, pack));
    setStoryProperty('--tema-acento-text', storyStyleValue(pack.colores.acentoText, pack));
    const map = (dark ? pack.cssDark : pack.css) ?? {};
    for (const [k, v] of Object.entries(map)) setStoryProperty('--tema-' + k, storyStyleValue(v, pack));
    state.fondoApp = storyStyleValue(Object.hasOwn(map, 'fondo-app') ? map['fondo-app'] : '', pack) ?? '';
    state.suave = storyStyleValue(Object.hasOwn(map, 'suave') ? map.suave : '', pack) ?? '';
  }

  let reapplyListener: (() => void) | null = null;

  // The root layout's one listener, called right after the story's look is put
  // on the page again, so that its schedule tint, which writes the same
  // properties, stays on top.
  function setReapplyListener(listener: (() => void) | null): void {
    reapplyListener = listener;
  }

  function reapplyTema(): void {
    applyTema(state.actual);
    reapplyListener?.();
  }

  let watching = false;

  // The system's scheme may change under an "auto" story; the page coming back
  // and the window gaining focus re-apply too. Installed once per page.
  function watchTemaScheme(): void {
    if (watching) return;
    watching = true;
    onSchemeTriggers(reapplyTema);
  }

  // --- The active story ---

  let activatedOnce = false;

  function activateTema(id: string): void {
    const requested = temaRegistry.get(id);
    const pack = requested ?? temaRegistry.get(DEFAULT_TEMA) ?? null;
    const activeId = pack ? pack.id : DEFAULT_TEMA;
    const changed = !activatedOnce || activeId !== state.id;
    activatedOnce = true;
    state.id = activeId;
    state.actual = pack;
    applyTema(pack);
    // The tint must stay on top of a look put on again, even when the pack
    // itself did not change.
    reapplyListener?.();
    if (changed) progress.startProgressLoaders(activeId);
    if (requested) setSetting('tema_ultimo_valido', id).catch(() => {});
  }

  // How many times the user chose a story on this page; start-up looks at it
  // so that it never undoes a choice made while it was still reading.
  let switches = 0;

  // The user's choice: activates it (the default story when the id is not
  // registered) and stores the id actually activated.
  async function switchTema(id: string): Promise<void> {
    switches += 1;
    await prepareTema(id);
    activateTema(id);
    await setSetting('tema', state.id).catch(() => {});
  }

  // --- Imported and installed packs ---

  // Adds a story from the text of a file. A text that is not a valid pack is
  // refused with its message and nothing stored changes.
  async function importTemaPack(text: string): Promise<TemaCompilado> {
    const pack = parseJson(text);
    if (pack === undefined) throw new Error(NOT_JSON);
    const result = compileTemaPack(pack, idiomaActual());
    if (!result.ok) throw new Error(result.error);
    const id = result.pack.id;
    await queueForKey(EXTERNOS, async () => {
      const texts = withoutPack(await readExternos(), id);
      texts.push(text);
      await setSetting(EXTERNOS, JSON.stringify(texts));
    }).catch((e) => {
      throw new Error(errorText(e));
    });
    return registerTemaPack(pack, { externo: true });
  }

  // Removes a story imported from a file (nothing else). The stored list is
  // updated first, so a failed store leaves the story where it was, in the
  // list and on the page. The default story takes over an active one; a
  // built-in story that the pack had replaced comes back at the next start.
  async function removeTemaExterno(id: string): Promise<void> {
    if (!temaRegistry.get(id)?.externo) return;
    await queueForKey(EXTERNOS, async () => {
      await setSetting(EXTERNOS, JSON.stringify(withoutPack(await readExternos(), id)));
    });
    temaRegistry.delete(id);
    temaSources.delete(id);
    if (state.id === id) await switchTema(DEFAULT_TEMA);
  }

  function registerPackage(p: ThemePackage): TemaCompilado {
    return registerTemaPack(JSON.parse(p.json), { local: true, assets: p.assets });
  }

  // Every installed package; one that does not read or validate is left out.
  async function loadInstalledTemas(): Promise<void> {
    let packages: ThemePackage[];
    try {
      packages = await invoke<ThemePackage[]>('list_theme_packages');
    } catch {
      return;
    }
    for (const p of packages) {
      try {
        registerPackage(p);
      } catch {
        // Skipped.
      }
    }
  }

  // The package of this id just installed, registered at once.
  async function loadInstalledTema(id: string): Promise<TemaCompilado> {
    const packages = await invoke<ThemePackage[]>('list_theme_packages');
    const found = packages.find((p) => packId(parseJson(p.json)) === id);
    if (!found) throw new Error('La historia no aparece instalada tras la descarga.');
    return registerPackage(found);
  }

  // --- The day's chance items ---

  // The item of one kind that shows by chance today in a story, or null.
  // Evaluations of one kind and story wait for each other, so two first
  // evaluations of a day never both draw: the second reads the first's pick.
  function dailyPick(
    kind: string,
    storyId: string,
    items: readonly AzarItem[],
    ctx: CondicionContexto,
  ): Promise<string | null> {
    return queueForKey(azarDateKey(kind, storyId), () =>
      dailyAzarPick(kind, storyId, items, ctx, {
        read: getSetting,
        write: setSetting,
        today: localDate(new Date()),
        random: Math.random,
      }),
    );
  }

  // --- Start-up ---

  // Once, when the root layout mounts: the language, the imported and installed
  // packs compiled for it, the active story with its progress, the scheme
  // triggers and the journey seed. It never writes `tema`: a stored choice that
  // names no registered pack stays stored, and the last valid one shows.
  async function initTemas(): Promise<void> {
    const switchesAtStart = switches;
    await startLanguage();
    for (const text of await readExternos().catch(() => [])) {
      try {
        registerTemaPack(JSON.parse(text as string), { externo: true });
      } catch {
        // Skipped.
      }
    }
    await loadInstalledTemas();
    // The built-in stories were compiled before the language was known.
    recompileSources();
    let id = (await readOr('tema', null)) ?? DEFAULT_TEMA;
    if (!temaRegistry.has(id)) {
      const last = await readOr('tema_ultimo_valido', null);
      if (last && temaRegistry.has(last)) id = last;
    }
    await prepareTema(id);
    // A story the user picked meanwhile stays; it is applied again in its
    // form compiled for the language just read.
    if (switches !== switchesAtStart) id = state.id;
    activateTema(id);
    watchTemaScheme();
    await progress.loadViajeSeed();
  }

  return {
    temaState: state,
    temaRegistry,
    progress,
    registerTemaPack,
    listTemas,
    temaIdiomas,
    recompileTemas,
    addLanguageLoader,
    loadLanguage,
    startLanguage,
    setTemaIdioma,
    prepareTema,
    applyTema,
    setReapplyListener,
    reapplyTema,
    watchTemaScheme,
    activateTema,
    switchTema,
    importTemaPack,
    removeTemaExterno,
    loadInstalledTemas,
    loadInstalledTema,
    dailyPick,
    initTemas,
  };
}

export type StoryEngine = ReturnType<typeof createStoryEngine>;

// The page's engine, over the page's active story and progress.
export const storyEngine = createStoryEngine(temaState, storyProgress);
export const {
  temaRegistry,
  registerTemaPack,
  listTemas,
  temaIdiomas,
  recompileTemas,
  addLanguageLoader,
  loadLanguage,
  startLanguage,
  setTemaIdioma,
  prepareTema,
  applyTema,
  setReapplyListener,
  reapplyTema,
  watchTemaScheme,
  activateTema,
  switchTema,
  importTemaPack,
  removeTemaExterno,
  loadInstalledTemas,
  loadInstalledTema,
  dailyPick,
  initTemas,
} = storyEngine;
