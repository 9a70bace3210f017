// The active story's journey as the page's views read it: the generator's
// inputs taken from the gamification state, the active story and its
// progress, and the day's weather pick. Every function here reads reactive
// records, so one called in markup or a `$derived` runs again by itself when
// they change.

import { dailyPick } from './engine.svelte';
import { gamificationState } from './gamification.svelte';
import {
  clockConditions,
  countAnchorsReached,
  earnedObjectIds,
  storyObjects,
  walkViaje,
  type CondicionContexto,
  type EarnInputs,
  type ViajeInputs,
  type ViajeResultado,
} from './journey';
import type { ObjetoCompilado, TemaCompilado } from './pack';
import { storyLevel, temaVarsKnown, temaVarValues, viajeSeed, viajeState } from './progress.svelte';
import { temaState } from './tema-state.svelte';

// What decides the earned objects; null without a gamification state or a story.
export function earnInputs(): EarnInputs | null {
  const g = gamificationState.state;
  const story = temaState.actual;
  if (!g || !story) return null;
  return {
    level: g.level,
    logros: Array.isArray(g.logros) ? g.logros : [],
    nivelBase: viajeState.nivelBase,
    variables: temaVarValues(story),
    oscuro: temaState.oscuro,
    caminos: viajeState.caminos,
  };
}

// The walk's inputs; null also while the journey seed is not loaded.
export function journeyInputs(): ViajeInputs | null {
  const earn = earnInputs();
  const seed = viajeSeed.seed;
  return earn && seed ? { ...earn, seed, pasos: viajeState.pasos } : null;
}

// The default walk (three walked nodes and the next one), or null.
export function defaultWalk(): ViajeResultado | null {
  const story = temaState.actual;
  const inputs = journeyInputs();
  return story && inputs ? walkViaje(story, inputs, 3) : null;
}

// The journey as it stands, not a moment of its loading: the walk's inputs
// are there and the story's own progress and its variable choices have been
// read (a condition on a variable would otherwise see its first option).
export function journeyKnown(): boolean {
  return viajeState.loaded && temaVarsKnown(temaState.actual) && journeyInputs() !== null;
}

// Nodes walked in the active story's journey, once it is known; null before.
export function walkedCount(): { story: string; count: number } | null {
  const walk = journeyKnown() ? defaultWalk() : null;
  return walk ? { story: temaState.id, count: walk.recorridos } : null;
}

// The active story's earned objects, in its order.
export function earnedObjects(): ObjetoCompilado[] {
  const story = temaState.actual;
  const earn = earnInputs();
  return story && earn ? storyObjects(story, earn).filter((o) => o.ganado) : [];
}

// What the weather layers' conditions are tested against. The node the user
// stands on is the last one walked; with fewer than two nodes in the walk it
// counts as an anchor, on no path. With a clock reading (the interface's,
// for the layers shown) the date and hour are that reading's, so a layer of
// the night comes when the clock turns; without one they are the moment's
// (for the day's pick, asked anew only when the day turns).
export function climaContext(
  walk: ViajeResultado | null,
  clock?: { today: string; minuteOfDay: number },
): CondicionContexto {
  const story = temaState.actual;
  const inputs = journeyInputs();
  const walked = walk && walk.visibles.length >= 2 ? walk.visibles.filter((n) => n.ensamblado) : [];
  const last = walked[walked.length - 1];
  return {
    ...conditionBasics(),
    anclasHechas: story && inputs ? countAnchorsReached(story, inputs) : 0,
    isAncla: last ? last.esAncla : true,
    caminoActual: last?.caminoId ?? null,
    ...(clock ? clockConditions(clock) : {}),
  };
}

// What every story condition reads of the page, the views' own readings of
// the journey and the clock aside: the story level (1 while the state is not
// loaded), the earned objects, the achievements, the variables, the scheme
// and the chosen paths.
export function conditionBasics(): Omit<CondicionContexto, 'anclasHechas'> {
  const story = temaState.actual;
  const g = gamificationState.state;
  const earn = earnInputs();
  return {
    nivel: g ? storyLevel(g.level) : 1,
    objetosGanados: story && earn ? earnedObjectIds(story, earn) : new Set(),
    logros: earn?.logros ?? [],
    variables: temaVarValues(story),
    oscuro: temaState.oscuro,
    elecciones: viajeState.caminos,
  };
}

// --- The day's weather pick ---

class ClimaPickRecord {
  storyId = $state('');
  pick: string | null = $state(null);
}

export const climaPick = new ClimaPickRecord();

let asks = 0;

// Asks for the day's chance weather layer of a story; only the latest ask
// is kept. A failed read picks nothing, so no chance layer shows.
export async function pickClimaAzar(story: TemaCompilado | null, ctx: CondicionContexto): Promise<void> {
  const ask = ++asks;
  const pick = story ? await dailyPick('clima', story.id, Array.isArray(story.clima) ? story.clima : [], ctx) : null;
  if (ask !== asks) return;
  climaPick.storyId = story?.id ?? '';
  climaPick.pick = pick;
}

// The pick for this story, none while it belongs to another.
export function climaPickFor(story: TemaCompilado | null): string | null {
  return story && climaPick.storyId === story.id ? climaPick.pick : null;
}
