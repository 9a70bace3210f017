// The planning records as the native commands answer them.

export type Esfuerzo = 'baja' | 'media' | 'alta';

// A task as `add_task`, `list_tasks` and `next_task` answer it.
export interface Tarea {
  id: number;
  text: string;
  done: boolean;
  es_vuro: boolean;
  // Deferred on the current local date.
  pospuesta: boolean;
  prioridad: boolean;
  // Normally an Esfuerzo; stored data may hold any text.
  esfuerzo: string;
  duracion_est: number;
  ambito: string | null;
  created: string;
  done_at: string | null;
}

export const ESFUERZOS: readonly Esfuerzo[] = ['baja', 'media', 'alta'];

export function isEsfuerzo(value: unknown): value is Esfuerzo {
  return typeof value === 'string' && (ESFUERZOS as readonly string[]).includes(value);
}

// A task list is cleared when nothing open is left in it but postponed tasks;
// the navigation row marks Tareas so.
export function tasksClean(tasks: readonly Tarea[]): boolean {
  return !tasks.some((t) => !t.done && !t.pospuesta);
}

// `dias` is the JSON text of an object from weekday ("0" Sunday to "6"
// Saturday) to that day's slot; "{}" marks a plain label.
export interface Horario {
  id: number;
  nombre: string;
  dias: string;
  color: string;
}

// One day's slot; an end not after its start runs past midnight.
export interface DiaTramo {
  i: string;
  f: string;
}

// The day's mission as `get_vuro` answers it.
export interface MisionDia {
  id: number;
  text: string;
  // Focus sessions on the mission today.
  sessions: number;
  primer_paso: string | null;
  intencion: string | null;
}

// A routine or dated event as `list_routines` answers it.
export interface Rutina {
  id: number;
  nombre: string;
  hora: string;
  // "diario", "L-V", "S-D", or seven "0"/"1" characters from Sunday.
  dias: string;
  aviso_min_antes: number;
  activa: boolean;
  last_done: string | null;
  fecha: string | null;
  cada_meses: number;
  cada_dias: number;
  solo_habiles: boolean;
  ambito: string | null;
}

// One chronicle entry as `list_activity` answers it; the achievement rules
// read the chronicle too, so the record is the story layer's.
export type { ItemActividad } from '$story';
