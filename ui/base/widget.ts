// A mobile build's home-screen widget shows the mission, the task in hand and
// today's counts, and reads them again when asked; the desktop answers the
// ask with nothing. What it shows changes in bursts (the page's start, a task
// finished, the engine's task moving on), so every ask goes through here and
// the widget hears once, WIDGET_REFRESH_MS after the last of a burst.

import { debounced } from './debounce';
import { invoke } from './invoke';

export const WIDGET_REFRESH_MS = 2000;

const refresh = debounced(() => void invoke('refrescar_widget').catch(() => {}), WIDGET_REFRESH_MS);

// Ask once what the widget shows has been stored.
export function refreshWidget(): void {
  refresh.trigger();
}

// When the page's frame goes: no ask is left pending.
export function cancelWidgetRefresh(): void {
  refresh.cancel();
}
