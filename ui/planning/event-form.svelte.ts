// The event form: a panel of the composer through which every new event is
// made, whatever screen is open. The composer's line is the event's name.

import { uiState } from '$shell/frame/ui-state.svelte';
import { composerState } from './composer-state.svelte';

export const eventForm: { open: boolean } = $state({ open: false });

export function openEventForm(): void {
  eventForm.open = true;
}

// Closes the panel, drops a task being turned into an event, clears the line.
export function cancelEventForm(): void {
  eventForm.open = false;
  uiState.convertTask = null;
  composerState.input = '';
}
