// For tests: a stand-in for the command bridge that keeps every call and
// answers what the test set for each command, and task and routine records to
// start from.
// A test mocks the bridge with
//   vi.mock('$base/invoke', () => import('./testing'));
// and reads `calls` and sets `answers` through this same module.

import type { Rutina, Tarea } from './records';

export const calls: Array<[string, Record<string, unknown>]> = [];
export const answers = new Map<string, (args: Record<string, unknown>) => unknown>();

export async function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  calls.push([name, args]);
  const answer = answers.get(name);
  return answer ? answer(args) : null;
}

export function resetHost(): void {
  calls.length = 0;
  answers.clear();
}

// The arguments of every call of one command, in order.
export function called(name: string): Array<Record<string, unknown>> {
  return calls.filter(([n]) => n === name).map(([, args]) => args);
}

export function names(): string[] {
  return calls.map(([n]) => n);
}

// An answer that refuses the call with the given text, as the bridge does.
export function refuse(text: string): () => never {
  return () => {
    throw text;
  };
}

// An open, ordinary task of medium effort; `fields` override.
export function tarea(id: number, fields: Partial<Tarea> = {}): Tarea {
  return {
    id,
    text: `tarea ${id}`,
    done: false,
    es_vuro: false,
    pospuesta: false,
    prioridad: false,
    esfuerzo: 'media',
    duracion_est: 20,
    ambito: null,
    created: '2026-01-06 10:00:00',
    done_at: null,
    ...fields,
  };
}

// An active daily routine at 09:00, warned 10 minutes before and never attended;
// `fields` override.
export function rutina(fields: Partial<Rutina> = {}): Rutina {
  return {
    id: 1,
    nombre: 'Pastilla',
    hora: '09:00',
    dias: 'diario',
    aviso_min_antes: 10,
    activa: true,
    last_done: null,
    fecha: null,
    cada_meses: 0,
    cada_dias: 0,
    solo_habiles: false,
    ambito: null,
    ...fields,
  };
}
