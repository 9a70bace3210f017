// The records the root layout shares with every screen. Each is reactive:
// a screen that reads a field re-renders when it changes.

// A task the user is turning into an event (Tareas writes it, the event form takes it).
export interface ConvertTask {
  id: number;
  text: string;
  ambito: string | null;
}

// A note or link waiting to be saved in Crónica's diary (`url` null for plain text).
export interface SharedNota {
  titulo: string;
  url: string | null;
}

export interface UiState {
  sessionActive: boolean;
  // Epoch milliseconds at which the running focus session ends; 0 while paused or when none runs.
  sessionEnd: number;
  // The task the task engine holds as active, else empty.
  tareaActiva: string;
  // The mission's text while a focus session on it runs, else empty.
  tareaSesion: string;
  // The composer's event form is shown; the composer hides meanwhile.
  eventFormOpen: boolean;
  convertTask: ConvertTask | null;
  sharedNota: SharedNota | null;
  // Calendar events shared into the app; only mobile builds set it.
  sharedIcs: unknown[] | null;
  // Ambient animations allowed (setting `fondo_animado`).
  fondoAnimado: boolean;
  // Default accents "#rrggbb" per scheme, used while no schedule slot is active.
  acentoDefaultClaro: string | null;
  acentoDefaultOscuro: string | null;
}

export const uiState: UiState = $state({
  sessionActive: false,
  sessionEnd: 0,
  tareaActiva: '',
  tareaSesion: '',
  eventFormOpen: false,
  convertTask: null,
  sharedNota: null,
  sharedIcs: null,
  fondoAnimado: true,
  acentoDefaultClaro: null,
  acentoDefaultOscuro: null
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
