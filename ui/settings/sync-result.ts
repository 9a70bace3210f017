// Every successful synchronisation, automatic or from the settings screen,
// is kept as the last-sync record; one that changed something makes the
// screens reload.

import { loadHorarios } from '$planning/horarios-state.svelte';
import { invoke as shellInvoke, type Invoke } from '$base/invoke';
import { setSetting } from '$base/settings';
import { bumpNotifTick, bumpTick } from '$base/ui-state.svelte';
import { SYNC_RECORD_SETTING, syncRecord, type ResumenFusion } from './datos';

export type { Invoke };

// The command call and the clock; the automatic sync's tests hand in their own.
export interface SyncResultDeps {
  invoke: Invoke;
  now: () => Date;
}

export const shellDeps: SyncResultDeps = { invoke: shellInvoke, now: () => new Date() };

export async function recordSyncResult(resumen: ResumenFusion, deps: SyncResultDeps = shellDeps): Promise<void> {
  const { invoke, now } = deps;
  const value = JSON.stringify(syncRecord(resumen, now()));
  await setSetting(SYNC_RECORD_SETTING, value, invoke).catch(() => {});
  if (!(Number(resumen.total ?? 0) > 0)) return;
  bumpTick();
  bumpNotifTick();
  // Through the schedules' own state, so it knows of this read.
  await loadHorarios(invoke).catch(() => {});
}
