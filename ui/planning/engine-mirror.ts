// The root layout mirrors the engine's task for the reminders and a home-screen
// widget: the active task's text in `planningState`, the held task's text in a setting.

import { bumpNotifTick } from '$base/ui-state.svelte';
import { planningState } from './planning-state.svelte';
import { setSetting } from '$base/settings';
import { refreshWidget } from '$base/widget';
import type { EnginePhase } from './engine.svelte';
import { engineState } from './engine.svelte';
import type { Tarea } from './records';

export const ENGINE_TASK_SETTING = 'engine_tarea_activa';

export function mirrorTexts(phase: EnginePhase, task: Tarea | null): { tareaActiva: string; stored: string } {
  const text = task?.text ?? '';
  return { tareaActiva: phase === 'active' ? text : '', stored: phase !== 'idle' ? text : '' };
}

export function engineMirror(): void {
  const { tareaActiva, stored } = mirrorTexts(engineState.phase, engineState.task);
  planningState.tareaActiva = tareaActiva;
  bumpNotifTick();
  // The widget reads the setting, so it is asked once the write is through.
  setSetting(ENGINE_TASK_SETTING, stored)
    .catch(() => {})
    .then(refreshWidget);
}
