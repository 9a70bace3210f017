// Each story's own progress beside the global experience: journey steps,
// the paths chosen at forks, and the level, achievements and counters the
// user already had when the story started (so a story begun late still starts
// at its first level, its counters at zero); the journey seed shared by all
// stories; and the options the user picked for a story's variables. Kept in
// the settings table, and in memory for the active story.
//
// A loader writes into `viajeState` only while its story is still the active
// one, so a quick switch never mixes two stories' values. A failed read
// writes nothing at all: the loader falls back to its failure values and the
// next activation reads again, so a failed read never overwrites stored
// progress.

import { isRecord, parseJson, setOwn } from '$base/own';
import { getSetting, setSetting } from '$base/settings';
import { GamificationReads } from './gamification-read';
import { storyLevelFrom } from './journey/objects';
import type { TemaCompilado } from './pack';
import { TemaStateRecord, temaState } from './tema-state.svelte';
import { createWriteQueue } from './write-queue';

export const COUNTERS = ['c_task', 'c_session', 'c_mision', 'c_event', 'c_note', 'c_animo', 'best_streak'] as const;
export type CounterName = (typeof COUNTERS)[number];
export type Counters = Record<CounterName, number>;

class ViajeStateRecord {
  pasos = $state(0);
  caminos: Record<string, string> = $state.raw({});
  nivelBase: number | null = $state(null);
  logrosBase: string[] | null = $state.raw(null);
  contadoresBase: Counters | null = $state.raw(null);
  // The story's steps, paths and baselines have all been read since it became
  // active: until then a walk shows where the journey stood for a moment
  // only, not where it stands.
  loaded = $state(false);
}

const key = {
  pasos: (tema: string) => 'viaje_pasos_' + tema,
  caminos: (tema: string) => 'viaje_caminos_' + tema,
  nivelBase: (tema: string) => 'nivel_base_' + tema,
  logrosBase: (tema: string) => 'logros_base_' + tema,
  contadoresBase: (tema: string) => 'contadores_base_' + tema,
};
const MIGRATED = 'viaje_pasos_migrado';
const SEED = 'viaje_seed';
const SEED_MAX = 2147483646;

const numberOr = (text: string | null, fallback: number) => {
  const n = Number(text);
  return text !== null && text.trim() !== '' && Number.isFinite(n) ? n : fallback;
};

function caminosFrom(text: string | null): Record<string, string> {
  const parsed = parseJson(text);
  return isRecord(parsed) ? (parsed as Record<string, string>) : {};
}

function countersFrom(source: Record<string, unknown>): Counters {
  const out = {} as Counters;
  for (const name of COUNTERS) {
    const v = source[name];
    out[name] = typeof v === 'number' && Number.isFinite(v) ? v : 0;
  }
  return out;
}

// The settings key of a story variable's chosen option.
export function temaVarKey(tema: string, variable: string): string {
  return 'tema_var_' + tema + '_' + variable;
}

// The progress of the stories that one active-story record shows: the page
// has one (`storyProgress`), over the page's active story; a test makes a
// fresh one. Every function below works on the page's progress unless handed
// another as its last argument.
export class StoryProgress {
  // The active story's progress.
  readonly viajeState = new ViajeStateRecord();
  readonly viajeSeed = $state({ seed: 0 });
  // Settings key -> chosen option id, for every variable loaded so far;
  // `leidas` names each key whose stored choice has been asked for (whatever
  // the answer), so a view can tell a first option shown for want of a
  // reading from one the user left.
  readonly temaVars: { valores: Record<string, string>; leidas: Record<string, true> } = $state({
    valores: {},
    leidas: {},
  });
  // Keys of `leidas` whose read failed: the next load asks for them again.
  readonly failedVars = new Set<string>();
  // The global values the baselines start from, as the page last read them.
  readonly gamificationReads = new GamificationReads();
  readonly queueForKey = createWriteQueue();
  // Activations so far; only the latest one's loaders mark the progress loaded.
  activations = 0;

  constructor(readonly temaState: TemaStateRecord) {}

  // Runs a write into the active story's progress only while `tema` is still the active one.
  whileActive(tema: string, apply: () => void): void {
    if (this.temaState.id === tema) apply();
  }
}

export const storyProgress = new StoryProgress(temaState);
// The page's records, read in markup and `$derived`.
export const { viajeState, viajeSeed, temaVars } = storyProgress;

export async function loadViajePasos(tema: string, p: StoryProgress = storyProgress): Promise<void> {
  try {
    // Seeding writes the key, so it waits its turn with the awards' updates:
    // steps won meanwhile are never overwritten by the seed.
    const stored = await p.queueForKey(key.pasos(tema), async () => {
      const found = await getSetting(key.pasos(tema));
      if (found !== null) return found;
      const migrated = await getSetting(MIGRATED);
      // The first story ever started on this data inherits the experience
      // already earned; every later one starts at 0.
      const inherit = !migrated;
      const initial = String(inherit ? Math.max(0, Number((await p.gamificationReads.known())?.xp) || 0) : 0);
      // Steps before the mark: should the mark's write fail, the next story
      // inherits too, rather than this one losing its steps.
      await setSetting(key.pasos(tema), initial);
      if (inherit) await setSetting(MIGRATED, '1');
      return initial;
    });
    const pasos = numberOr(stored, 0);
    p.whileActive(tema, () => (p.viajeState.pasos = pasos));
  } catch {
    p.whileActive(tema, () => (p.viajeState.pasos = 0));
  }
}

// Adds steps won (the experience of an award) to a story's journey.
export async function addViajePasos(tema: string, steps: number, p: StoryProgress = storyProgress): Promise<void> {
  if (!(steps > 0)) return;
  try {
    await p.queueForKey(key.pasos(tema), async () => {
      const sum = numberOr(await getSetting(key.pasos(tema)), 0) + steps;
      await setSetting(key.pasos(tema), String(sum));
      p.whileActive(tema, () => (p.viajeState.pasos = sum));
    });
  } catch {
    // The steps stay as stored.
  }
}

export async function loadViajeCaminos(tema: string, p: StoryProgress = storyProgress): Promise<void> {
  let caminos: Record<string, string> = {};
  try {
    caminos = caminosFrom(await getSetting(key.caminos(tema)));
  } catch {
    // Nothing chosen, as far as this page knows.
  }
  p.whileActive(tema, () => (p.viajeState.caminos = caminos));
}

// Records the path the user chose at a fork, replacing an earlier choice.
export async function setViajeCamino(
  tema: string,
  fork: string,
  path: string,
  p: StoryProgress = storyProgress,
): Promise<void> {
  try {
    await p.queueForKey(key.caminos(tema), async () => {
      const caminos = { ...caminosFrom(await getSetting(key.caminos(tema))) };
      setOwn(caminos, fork, path);
      await setSetting(key.caminos(tema), JSON.stringify(caminos));
      p.whileActive(tema, () => (p.viajeState.caminos = caminos));
    });
  } catch {
    // The choice stays as stored.
  }
}

export function getViajeCaminos(p: StoryProgress = storyProgress): Record<string, string> {
  return p.viajeState.caminos;
}

export async function loadStoryBases(tema: string, p: StoryProgress = storyProgress): Promise<void> {
  try {
    let [nivel, logros] = await Promise.all([getSetting(key.nivelBase(tema)), getSetting(key.logrosBase(tema))]);
    if (nivel === null || logros === null) {
      const g = await p.gamificationReads.known();
      nivel = String(typeof g?.level === 'number' ? g.level : 1);
      logros = JSON.stringify(Array.isArray(g?.logros) ? g.logros : []);
      await setSetting(key.nivelBase(tema), nivel);
      await setSetting(key.logrosBase(tema), logros);
    }
    const list = parseJson(logros);
    const nivelBase = numberOr(nivel, 1) || 1;
    const logrosBase = Array.isArray(list) ? list.filter((id): id is string => typeof id === 'string') : [];
    p.whileActive(tema, () => {
      p.viajeState.nivelBase = nivelBase;
      p.viajeState.logrosBase = logrosBase;
    });
  } catch {
    p.whileActive(tema, () => {
      p.viajeState.nivelBase = null;
      p.viajeState.logrosBase = null;
    });
  }
}

export async function loadContadoresBase(tema: string, p: StoryProgress = storyProgress): Promise<void> {
  let base: Counters | null = null;
  try {
    let stored = await getSetting(key.contadoresBase(tema));
    if (stored === null) {
      stored = JSON.stringify(countersFrom((await p.gamificationReads.known()) as unknown as Record<string, unknown>));
      await setSetting(key.contadoresBase(tema), stored);
    }
    const parsed = parseJson(stored);
    base = isRecord(parsed) ? countersFrom(parsed) : null;
  } catch {
    base = null;
  }
  p.whileActive(tema, () => (p.viajeState.contadoresBase = base));
}

// The four loaders of a story that became active, started together.
export function startProgressLoaders(tema: string, p: StoryProgress = storyProgress): void {
  const activation = ++p.activations;
  p.viajeState.loaded = false;
  void Promise.all([
    loadViajePasos(tema, p),
    loadViajeCaminos(tema, p),
    loadStoryBases(tema, p),
    loadContadoresBase(tema, p),
  ]).then(() => {
    if (activation === p.activations) p.whileActive(tema, () => (p.viajeState.loaded = true));
  });
}

// The level inside the active story, from 1 at the level the story started with.
export function storyLevel(level: number, p: StoryProgress = storyProgress): number {
  return storyLevelFrom(level, p.viajeState.nivelBase);
}

// A global counter counted from the active story's start; 0 while its start
// is not known.
export function storyCounter(value: number, name: CounterName, p: StoryProgress = storyProgress): number {
  const base = p.viajeState.contadoresBase;
  return base ? Math.max(0, value - base[name]) : 0;
}

export async function loadViajeSeed(p: StoryProgress = storyProgress): Promise<void> {
  try {
    let stored = await getSetting(SEED);
    if (stored === null || stored === '') {
      stored = String(1 + Math.floor(Math.random() * SEED_MAX));
      await setSetting(SEED, stored);
    }
    p.viajeSeed.seed = numberOr(stored, 0) || 1;
  } catch {
    p.viajeSeed.seed = 1;
  }
}

// Reads the stored choices of a story's variables not read yet: the story is
// compiled again once the language is known, and a choice never made (no
// stored value) is not asked for a second time.
export async function loadTemaVars(pack: TemaCompilado | null, p: StoryProgress = storyProgress): Promise<void> {
  for (const variable of pack?.variables ?? []) {
    const k = temaVarKey(pack!.id, variable.id);
    if (Object.hasOwn(p.temaVars.valores, k)) continue;
    if (Object.hasOwn(p.temaVars.leidas, k) && !p.failedVars.has(k)) continue;
    try {
      const stored = await getSetting(k);
      p.failedVars.delete(k);
      if (stored && !Object.hasOwn(p.temaVars.valores, k)) p.temaVars.valores[k] = stored;
    } catch {
      // The first option shows.
      p.failedVars.add(k);
    }
    p.temaVars.leidas[k] = true;
  }
}

// Whether every variable of the pack shows the user's choice: its stored
// one has been read, or the user chose on this page.
export function temaVarsKnown(pack: TemaCompilado | null, p: StoryProgress = storyProgress): boolean {
  return (pack?.variables ?? []).every((variable) => {
    const k = temaVarKey(pack!.id, variable.id);
    return Object.hasOwn(p.temaVars.leidas, k) || Object.hasOwn(p.temaVars.valores, k);
  });
}

export async function setTemaVar(
  tema: string,
  variable: string,
  option: string,
  p: StoryProgress = storyProgress,
): Promise<void> {
  const k = temaVarKey(tema, variable);
  p.temaVars.valores[k] = option;
  try {
    await setSetting(k, option);
  } catch {
    // The choice holds until the page is loaded again.
  }
}

export function getTemaVar(tema: string, variable: string, p: StoryProgress = storyProgress): string | null {
  if (!tema) return null;
  const k = temaVarKey(tema, variable);
  return Object.hasOwn(p.temaVars.valores, k) ? p.temaVars.valores[k] : null;
}

// Each variable's chosen option, else its first option, else the empty text.
export function temaVarValues(pack: TemaCompilado | null, p: StoryProgress = storyProgress): Record<string, string> {
  const out: Record<string, string> = {};
  for (const variable of pack?.variables ?? []) {
    setOwn(out, variable.id, getTemaVar(pack!.id, variable.id, p) ?? variable.opciones[0]?.id ?? '');
  }
  return out;
}
