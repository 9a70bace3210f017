// The capture bar's placeholder as the frame shows it: the text of the key
// that fits what the page is doing, now and then another of its texts for a
// while.

import { onMount, untrack } from 'svelte';
import { uiState } from '$base/ui-state.svelte';
import { temaText, temaTextList } from '$story/texts';
import { eventForm } from '$planning/event-form.svelte';
import {
  PLACEHOLDER_OVERRIDE_MS,
  PLACEHOLDER_ROTATION_MS,
  fillMissionWord,
  placeholderKey,
  rotationPick,
  type PlaceholderKey,
} from './placeholder';

const missionWord = () => temaText('vuro_min');

// From the frame's script, once: `route` is the page shown.
export function capturePlaceholder(route: () => string): { readonly text: string } {
  let override = $state<{ key: PlaceholderKey; text: string } | null>(null);
  const key = $derived(placeholderKey(route(), eventForm.open, uiState.sessionActive));
  const text = $derived(
    override?.key === key ? override.text : fillMissionWord(key, temaTextList(key)[0] ?? '', missionWord()),
  );

  function rotate() {
    const at = untrack(() => key);
    const pick = rotationPick(temaTextList(at), Math.random());
    if (pick === null) return;
    override = { key: at, text: fillMissionWord(at, pick, missionWord()) };
    setTimeout(() => (override = null), PLACEHOLDER_OVERRIDE_MS);
  }

  onMount(() => {
    const rotation = setInterval(rotate, PLACEHOLDER_ROTATION_MS);
    return () => clearInterval(rotation);
  });

  return {
    get text() {
      return text;
    },
  };
}
