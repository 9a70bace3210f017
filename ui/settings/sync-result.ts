// Every successful synchronisation, automatic or from the settings screen,
// is kept as the last-sync record; one that changed something makes the
// screens reload.

import type { Horario } from '$planning/records';
import { horariosState } from '$planning/horarios-state.svelte';
import { invoke as shellInvoke } from '$base/invoke';
import { bumpNotifTick, bumpTick } from '$base/ui-state.svelte';
import { SYNC_RECORD_SETTING, syncRecord, type ResumenFusion } from './datos';

export type Invoke = <T = unknown>(name: string, args?: Record<string, unknown>) => Promise<T>;

// The command call and the clock; the automatic sync's tests hand in their own.
export interface SyncResultDeps {
  invoke: Invoke;
  now: () => Date;
}

export const shellDeps: SyncResultDeps = { invoke: shellInvoke, now: () => new Date() };

export async function recordSyncResult(resumen: ResumenFusion, deps: SyncResultDeps = shellDeps): Promise<void> {
  const { invoke, now } = deps;
  const value = JSON.stringify(syncRecord(resumen, now()));
  await invoke('set_setting', { key: SYNC_RECORD_SETTING, value }).catch(() => {});
  if (!(Number(resumen.total ?? 0) > 0)) return;
  bumpTick();
  bumpNotifTick();
  await invoke<Horario[]>('list_horarios').then(
    (list) => (horariosState.horarios = list),
    () => {},
  );
}
