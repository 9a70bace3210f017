// What the planning screens hand one another: the task the engine or a focus
// session is on, a task being turned into an event, and what was shared into
// the app. Reactive: a screen that reads a field re-renders when it changes.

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

export interface PlanningState {
  // The task the task engine holds as active, else empty.
  tareaActiva: string;
  // The mission's text while a focus session on it runs, else empty.
  tareaSesion: string;
  convertTask: ConvertTask | null;
  sharedNota: SharedNota | null;
  // Calendar events shared into the app; only mobile builds set it.
  sharedIcs: unknown[] | null;
  // The task the capture bar added last, until a screen that lists it has
  // brought it into view.
  justAdded: number | null;
}

export const planningState: PlanningState = $state({
  tareaActiva: '',
  tareaSesion: '',
  convertTask: null,
  sharedNota: null,
  sharedIcs: null,
  justAdded: null,
});
