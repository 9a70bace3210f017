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

export class CapturePlaceholder {
  private override = $state<{ key: PlaceholderKey; text: string } | null>(null);
  private readonly key = $derived.by(() => placeholderKey(this.route(), eventForm.open, uiState.sessionActive));
  readonly text = $derived(
    this.override?.key === this.key
      ? this.override.text
      : fillMissionWord(this.key, temaTextList(this.key)[0] ?? '', missionWord()),
  );

  // `route` is the page shown.
  constructor(private readonly route: () => string) {}

  // From the frame's script, once.
  connect(): void {
    onMount(() => {
      const rotation = setInterval(() => this.rotate(), PLACEHOLDER_ROTATION_MS);
      return () => clearInterval(rotation);
    });
  }

  private rotate(): void {
    const key = untrack(() => this.key);
    const text = rotationPick(temaTextList(key), Math.random());
    if (text === null) return;
    this.override = { key, text: fillMissionWord(key, text, missionWord()) };
    setTimeout(() => (this.override = null), PLACEHOLDER_OVERRIDE_MS);
  }
}
