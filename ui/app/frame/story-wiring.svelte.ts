// What the frame publishes of the active story as it stands: the progress
// numbers on the root element, the day's chance weather and the layers it
// shows, and the stored choices of the story's variables.

import { untrack } from 'svelte';
import { interfaceClock } from '$base/clock.svelte';
import {
  climaContext,
  climaLayerStyle,
  climaLayers,
  climaPickFor,
  defaultWalk,
  earnedObjects,
  gamificationState,
  journeyKnown,
  loadTemaVars,
  pickClimaAzar,
  resolveArt,
  temaState,
} from '$story';
import { doneToday } from '$planning/reminders/state.svelte';
import { progressProperties } from './progress';
import { setRootProperties } from './root';

export interface StoryWiring {
  // The chance weather's layers as the frame draws them.
  readonly climaCapas: ReturnType<typeof climaLayerStyle>[];
}

// From the frame's script, once.
export function connectStory(): StoryWiring {
  // The active story's journey as it stands: the progress numbers and the
  // weather layers follow it.
  const walk = $derived(defaultWalk());
  const climaJourney = $derived(climaContext(walk));
  // The layers shown follow the interface clock, hour and date conditions included.
  const climaCapas = $derived.by(() => {
    const story = temaState.actual;
    const drawing = { dark: temaState.oscuro, pack: story, resolve: resolveArt };
    const ctx = climaContext(walk, interfaceClock);
    return climaLayers(story, ctx, climaPickFor(story)).map(([i, layer]) => climaLayerStyle(i, layer, drawing));
  });

  $effect(() =>
    setRootProperties(
      progressProperties({
        gamification: gamificationState.state,
        tareasHoy: doneToday.tareas,
        misionesHoy: doneToday.misiones,
        objetos: earnedObjects().map((o) => o.id),
        story: temaState.actual,
        walk,
      }),
    ),
  );

  // The day's chance weather is asked again whenever the story, what its
  // conditions read or the day changes. The first evaluation of a day decides
  // it, so it waits for the journey as it stands (its variables too): a
  // context half loaded would rule out layers for the whole day.
  $effect(() => {
    const story = temaState.actual;
    const ctx = climaJourney;
    void interfaceClock.today;
    if (!journeyKnown()) return;
    untrack(() => void pickClimaAzar(story, ctx));
  });

  // The stored choices of a story's variables, whenever another story shows.
  $effect(() => {
    const pack = temaState.actual;
    untrack(() => void loadTemaVars(pack));
  });

  return {
    get climaCapas() {
      return climaCapas;
    },
  };
}
