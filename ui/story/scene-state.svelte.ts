// The story scene's reading of the page: where the active story's journey
// stands, the interface clock's date and hour that its conditions and its
// sun and moon follow, and the day's chance picks. Each function reads
// reactive records, so one called in a `$derived` runs again by itself when
// they change.

import { interfaceClock } from '$base/clock.svelte';
import { dailyPick } from './engine.svelte';
import { clockConditions, walkViaje } from './journey';
import { conditionBasics, journeyInputs } from './journey-state.svelte';
import type { TemaCompilado } from './pack';
import { sceneContext, type DailyPicks, type SceneContext, type SceneInputs } from './scene';
import { temaState } from './tema-state.svelte';

export type SceneJourney = Omit<SceneInputs, 'hora' | 'fecha'>;

// Where the active story's journey stands, without the clock: the day's
// picks are asked again when this changes.
export function sceneJourney(): SceneJourney {
  const story = temaState.actual;
  const inputs = journeyInputs();
  return {
    ...conditionBasics(),
    walk: story && inputs ? walkViaje(story, inputs, Infinity) : null,
    spineAnchors: Array.isArray(story?.viaje) ? story.viaje.length : 0,
  };
}

// The scene's condition context at the interface clock's date and hour.
export function sceneContextAt(journey: SceneJourney): SceneContext {
  return sceneContext({ ...journey, ...clockConditions(interfaceClock) });
}

const itemsOf = (pack: TemaCompilado, list: 'piezas' | 'personajes' | 'eventos') => {
  const items = pack.escena?.[list];
  return Array.isArray(items) ? items : [];
};

// The day's chance piece, character and event of the story, their other
// conditions tested at the clock's hour now: the first ask of a day decides
// them for the whole day.
export async function askScenePicks(pack: TemaCompilado, journey: SceneJourney): Promise<DailyPicks> {
  const ctx = sceneContextAt(journey);
  const [pieza, personaje, evento] = await Promise.all([
    dailyPick('pieza', pack.id, itemsOf(pack, 'piezas'), ctx),
    dailyPick('personaje', pack.id, itemsOf(pack, 'personajes'), ctx),
    dailyPick('evento', pack.id, itemsOf(pack, 'eventos'), ctx),
  ]);
  return { pieza, personaje, evento };
}
