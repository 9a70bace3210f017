// The records the root layout shares with every screen. Each is reactive:
// a screen that reads a field re-renders when it changes. Day planning's own
// shared fields are in $planning/planning-state.svelte.

export interface UiState {
  sessionActive: boolean;
  // Epoch milliseconds at which the running focus session ends; 0 while paused or when none runs.
  sessionEnd: number;
  // Ambient animations allowed (setting `fondo_animado`).
  fondoAnimado: boolean;
  // Default accents "#rrggbb" per scheme, used while no schedule slot is active.
  acentoDefaultClaro: string | null;
  acentoDefaultOscuro: string | null;
  // The story engine has started (the active story and its journey seed) and
  // the gamification state has been read, or either has failed: what the
  // journey shows from then on is known.
  storyStarted: boolean;
}

export const uiState: UiState = $state({
  sessionActive: false,
  sessionEnd: 0,
  fondoAnimado: true,
  acentoDefaultClaro: null,
  acentoDefaultOscuro: null,
  storyStarted: false,
});

// `tick`: stored data that screens list has changed; Inicio, Tareas, Eventos
// and Crónica reload when it moves. `notifTick`: something reminders depend on
// has changed; the root layout refreshes them (debounced).
export const refreshTicks: { tick: number; notifTick: number } = $state({ tick: 0, notifTick: 0 });

export function bumpTick(): void {
  refreshTicks.tick += 1;
}

export function bumpNotifTick(): void {
  refreshTicks.notifTick += 1;
}
