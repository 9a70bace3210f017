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
