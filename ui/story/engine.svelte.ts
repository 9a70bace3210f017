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
import { loadViajeSeed, startProgressLoaders, StoryProgress, storyProgress } from './progress.svelte';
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
// progress. The page has one (`storyEngine`); a test makes a fresh one. Every
// function below works on the page's engine unless handed another as its
// last argument.
export class StoryEngine {
  readonly temaSources = new Map<string, TemaSource>();
  // The compiled packs by id, for the current language. A replaced id keeps its place.
  readonly temaRegistry = new SvelteMap<string, TemaCompilado>();
  readonly queueForKey = createWriteQueue();
  // What a language needs in memory besides the interface's own table: the
  // texts of the packs that load theirs one language at a time (the built-in
  // stories).
  readonly languageLoaders: Array<(code: string) => Promise<unknown>> = [loadTable];
  // Changes of language and the loading of a whole pack run one after
  // another, so a pack is never compiled for a language whose texts it lacks.
  readonly inTurn = createWriteQueue();
  languageStart: Promise<void> | null = null;
  // The properties the last application set, to be removed by the next.
  readonly setByLastApply = new Set<string>();
  reapplyListener: (() => void) | null = null;
  watching = false;
  activatedOnce = false;
  // How many times the user chose a story on this page; start-up looks at it
  // so that it never undoes a choice made while it was still reading.
  switches = 0;

  constructor(
    readonly temaState: TemaStateRecord = new TemaStateRecord(),
    readonly progress: StoryProgress = new StoryProgress(temaState),
  ) {}

  turn<T>(step: () => Promise<T>): Promise<T> {
    return this.inTurn('idioma', step);
  }
}

// The page's engine, over the page's active story and progress.
export const storyEngine = new StoryEngine(temaState, storyProgress);

export function registerTemaPack(pack: unknown, flags: TemaFlags = {}, e: StoryEngine = storyEngine): TemaCompilado {
  const source: TemaSource = {
    pack,
    flags: { externo: !!flags.externo, local: !!flags.local, assets: flags.assets },
    whole: flags.whole,
  };
  const tema = compiled(source);
  e.temaSources.set(tema.id, source);
  e.temaRegistry.set(tema.id, tema);
  // The default story is shown at once, before start-up has read the settings.
  if (tema.id === DEFAULT_TEMA && e.temaState.actual === null) {
    e.temaState.id = tema.id;
    e.temaState.actual = tema;
    applyTema(tema, e);
  }
  return tema;
}

export function listTemas(e: StoryEngine = storyEngine): TemaCompilado[] {
  return [...e.temaRegistry.values()];
}

export function temaIdiomas(id: string, e: StoryEngine = storyEngine): string[] {
  const source = e.temaSources.get(id);
  return source ? packLanguages(source.pack) : [];
}

// A pack that no longer compiles keeps its previous compiled form.
function recompileSources(e: StoryEngine): void {
  for (const [id, source] of e.temaSources) {
    try {
      e.temaRegistry.set(id, compiled(source));
    } catch {
      // Keeps the form it had.
    }
  }
}

export function recompileTemas(e: StoryEngine = storyEngine): void {
  recompileSources(e);
  activateTema(e.temaState.id, e);
}

export function addLanguageLoader(loader: (code: string) => Promise<unknown>, e: StoryEngine = storyEngine): void {
  e.languageLoaders.push(loader);
}

// Resolves once every text of the language is in memory; a second call
// costs nothing. A part that fails to load is left out (its lookups fall
// through to English) rather than holding the language back.
export async function loadLanguage(code: string, e: StoryEngine = storyEngine): Promise<void> {
  await Promise.all(e.languageLoaders.map((load) => load(code).catch(() => {})));
}

// The stored language, read once per page, put in force once its texts are
// in memory (a failed read keeps the language in force). The first screen
// waits for it, so it never shows another language's texts first.
export function startLanguage(e: StoryEngine = storyEngine): Promise<void> {
  e.languageStart ??= e.turn(async () => {
    let pref = idiomaPref.pref;
    try {
      const stored = await getSetting('tema_idioma');
      pref = stored ? stored : 'auto';
    } catch {
      // The language in force stays.
    }
    await loadLanguage(idiomaDe(pref), e);
    idiomaPref.pref = pref;
  });
  return e.languageStart;
}

// The language select's one action: once the language's texts are in
// memory (the select loads them ahead, so that is at once), the texts
// change, the stories are compiled for the new language, and the choice is
// stored (a failed store is not reported: the choice holds until the page
// is loaded again).
export async function setTemaIdioma(code?: string | null, e: StoryEngine = storyEngine): Promise<void> {
  const pref = code ? code : 'auto';
  await e.turn(async () => {
    await loadLanguage(idiomaDe(pref), e);
    idiomaPref.pref = pref;
    recompileTemas(e);
  });
  await setSetting('tema_idioma', pref).catch(() => {});
}

// Replaces a stand-in with its whole pack, in its place; nothing for a pack
// registered whole. A pack registered meanwhile under the id (an installed
// one) stays. Called ahead of a choice, it makes the choice show at once.
export function prepareTema(id: string, e: StoryEngine = storyEngine): Promise<void> {
  const source = e.temaSources.get(id);
  if (!source?.whole) return Promise.resolve();
  return e
    .turn(async () => {
      if (e.temaSources.get(id) !== source || !source.whole) return;
      const pack = await source.whole(idiomaActual());
      if (e.temaSources.get(id) !== source) return;
      const whole: TemaSource = { pack, flags: source.flags };
      e.temaRegistry.set(id, compiled(whole));
      e.temaSources.set(id, whole);
    })
    .catch(() => {
      // The stand-in stays; the story shows as far as it can.
    });
}

// --- Applying a story ---

function setStoryProperty(name: string, value: string | null, e: StoryEngine): void {
  if (value === null) return;
  setRootStyle(name, value);
  e.setByLastApply.add(name);
}

// Puts a story's look on the page, or takes every story look off for null.
export function applyTema(pack: TemaCompilado | null, e: StoryEngine = storyEngine): void {
  const dark = pack?.esquema === 'oscuro' ? true : pack?.esquema === 'claro' ? false : systemPrefersDark();
  setDarkClass(dark);
  e.temaState.oscuro = dark;
  const keyframes = pack?.animaciones;
  setKeyframes(typeof keyframes === 'string' && isKeyframesOnly(keyframes) ? keyframes : '', fromOutside(pack));
  for (const name of e.setByLastApply) setRootStyle(name, null);
  e.setByLastApply.clear();
  if (!pack) {
    setRootStyle('--tema-acento', null);
    setRootStyle('--tema-acento-text', null);
    e.temaState.fondoApp = '';
    e.temaState.suave = '';
    return;
  }
  setStoryProperty('--tema-acento', storyStyleValue(pack.colores.acento, pack), e);
  setStoryProperty('--tema-acento-text', storyStyleValue(pack.colores.acentoText, pack), e);
  const map = (dark ? pack.cssDark : pack.css) ?? {};
  for (const [k, v] of Object.entries(map)) setStoryProperty('--tema-' + k, storyStyleValue(v, pack), e);
  e.temaState.fondoApp = storyStyleValue(Object.hasOwn(map, 'fondo-app') ? map['fondo-app'] : '', pack) ?? '';
  e.temaState.suave = storyStyleValue(Object.hasOwn(map, 'suave') ? map.suave : '', pack) ?? '';
}

// The root layout's one listener, called right after the story's look is put
// on the page again, so that its schedule tint, which writes the same
// properties, stays on top.
export function setReapplyListener(listener: (() => void) | null, e: StoryEngine = storyEngine): void {
  e.reapplyListener = listener;
}

export function reapplyTema(e: StoryEngine = storyEngine): void {
  applyTema(e.temaState.actual, e);
  e.reapplyListener?.();
}

// The system's scheme may change under an "auto" story; the page coming back
// and the window gaining focus re-apply too. Installed once per page.
export function watchTemaScheme(e: StoryEngine = storyEngine): void {
  if (e.watching) return;
  e.watching = true;
  onSchemeTriggers(() => reapplyTema(e));
}

// --- The active story ---

export function activateTema(id: string, e: StoryEngine = storyEngine): void {
  const requested = e.temaRegistry.get(id);
  const pack = requested ?? e.temaRegistry.get(DEFAULT_TEMA) ?? null;
  const activeId = pack ? pack.id : DEFAULT_TEMA;
  const changed = !e.activatedOnce || activeId !== e.temaState.id;
  e.activatedOnce = true;
  e.temaState.id = activeId;
  e.temaState.actual = pack;
  applyTema(pack, e);
  // The tint must stay on top of a look put on again, even when the pack
  // itself did not change.
  e.reapplyListener?.();
  if (changed) startProgressLoaders(activeId, e.progress);
  if (requested) setSetting('tema_ultimo_valido', id).catch(() => {});
}

// The user's choice: activates it (the default story when the id is not
// registered) and stores the id actually activated.
export async function switchTema(id: string, e: StoryEngine = storyEngine): Promise<void> {
  e.switches += 1;
  await prepareTema(id, e);
  activateTema(id, e);
  await setSetting('tema', e.temaState.id).catch(() => {});
}

// --- Imported and installed packs ---

// Adds a story from the text of a file. A text that is not a valid pack is
// refused with its message and nothing stored changes.
export async function importTemaPack(text: string, e: StoryEngine = storyEngine): Promise<TemaCompilado> {
  const pack = parseJson(text);
  if (pack === undefined) throw new Error(NOT_JSON);
  const result = compileTemaPack(pack, idiomaActual());
  if (!result.ok) throw new Error(result.error);
  const id = result.pack.id;
  await e
    .queueForKey(EXTERNOS, async () => {
      const texts = withoutPack(await readExternos(), id);
      texts.push(text);
      await setSetting(EXTERNOS, JSON.stringify(texts));
    })
    .catch((error) => {
      throw new Error(errorText(error));
    });
  return registerTemaPack(pack, { externo: true }, e);
}

// Removes a story imported from a file (nothing else). The stored list is
// updated first, so a failed store leaves the story where it was, in the
// list and on the page. The default story takes over an active one; a
// built-in story that the pack had replaced comes back at the next start.
export async function removeTemaExterno(id: string, e: StoryEngine = storyEngine): Promise<void> {
  if (!e.temaRegistry.get(id)?.externo) return;
  await e.queueForKey(EXTERNOS, async () => {
    await setSetting(EXTERNOS, JSON.stringify(withoutPack(await readExternos(), id)));
  });
  e.temaRegistry.delete(id);
  e.temaSources.delete(id);
  if (e.temaState.id === id) await switchTema(DEFAULT_TEMA, e);
}

function registerPackage(p: ThemePackage, e: StoryEngine): TemaCompilado {
  return registerTemaPack(JSON.parse(p.json), { local: true, assets: p.assets }, e);
}

// Every installed package; one that does not read or validate is left out.
export async function loadInstalledTemas(e: StoryEngine = storyEngine): Promise<void> {
  let packages: ThemePackage[];
  try {
    packages = await invoke<ThemePackage[]>('list_theme_packages');
  } catch {
    return;
  }
  for (const p of packages) {
    try {
      registerPackage(p, e);
    } catch {
      // Skipped.
    }
  }
}

// The package of this id just installed, registered at once.
export async function loadInstalledTema(id: string, e: StoryEngine = storyEngine): Promise<TemaCompilado> {
  const packages = await invoke<ThemePackage[]>('list_theme_packages');
  const found = packages.find((p) => packId(parseJson(p.json)) === id);
  if (!found) throw new Error('La historia no aparece instalada tras la descarga.');
  return registerPackage(found, e);
}

// --- The day's chance items ---

// The item of one kind that shows by chance today in a story, or null.
// Evaluations of one kind and story wait for each other, so two first
// evaluations of a day never both draw: the second reads the first's pick.
export function dailyPick(
  kind: string,
  storyId: string,
  items: readonly AzarItem[],
  ctx: CondicionContexto,
  e: StoryEngine = storyEngine,
): Promise<string | null> {
  return e.queueForKey(azarDateKey(kind, storyId), () =>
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
export async function initTemas(e: StoryEngine = storyEngine): Promise<void> {
  const switchesAtStart = e.switches;
  await startLanguage(e);
  for (const text of await readExternos().catch(() => [])) {
    try {
      registerTemaPack(JSON.parse(text as string), { externo: true }, e);
    } catch {
      // Skipped.
    }
  }
  await loadInstalledTemas(e);
  // The built-in stories were compiled before the language was known.
  recompileSources(e);
  let id = (await readOr('tema', null)) ?? DEFAULT_TEMA;
  if (!e.temaRegistry.has(id)) {
    const last = await readOr('tema_ultimo_valido', null);
    if (last && e.temaRegistry.has(last)) id = last;
  }
  await prepareTema(id, e);
  // A story the user picked meanwhile stays; it is applied again in its
  // form compiled for the language just read.
  if (e.switches !== switchesAtStart) id = e.temaState.id;
  activateTema(id, e);
  watchTemaScheme(e);
  await loadViajeSeed(e.progress);
}
