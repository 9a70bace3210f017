// Every successful synchronisation, automatic or from the settings screen,
// is kept as the last-sync record; one that changed something makes the
// screens reload.

import { loadHorarios } from '$planning/horarios-state.svelte';
import { bumpNotifTick, bumpTick } from '$shell/frame/ui-state.svelte';
import { setSetting } from '$shell/settings';
import { SYNC_RECORD_SETTING, syncRecord, type ResumenFusion } from './datos';

export async function recordSyncResult(resumen: ResumenFusion): Promise<void> {
  await setSetting(SYNC_RECORD_SETTING, JSON.stringify(syncRecord(resumen, new Date()))).catch(() => {});
  if (!(Number(resumen.total ?? 0) > 0)) return;
  bumpTick();
  bumpNotifTick();
  await loadHorarios().catch(() => {});
}
