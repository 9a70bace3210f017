// Calendar text shared into the app (mobile builds; the desktop shell answers
// null): its events wait for the Eventos screen's import dialog. The calendar
// reader comes only with such a text.

import { goto } from '$app/navigation';
import { planningState } from '../planning-state.svelte';
import { invoke } from '$base/invoke';

export async function takeSharedText(): Promise<void> {
  const text = await invoke<unknown>('get_shared_text');
  if (typeof text !== 'string' || !text.trimStart().startsWith('BEGIN:VCALENDAR')) return;
  const { parseIcs } = await import('./ics');
  const events = parseIcs(text);
  if (events.length === 0) return;
  planningState.sharedIcs = events;
  await goto('/rutinas');
}
