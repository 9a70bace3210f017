// A merge result's counts in words.

import { temaText } from '$story/texts';

// The counts of a merge result that its outline names; other counts of the
// result (settings, sessions) are left out.
export interface CambiosCounts {
  tareas?: number;
  eventos?: number;
  horarios?: number;
  notas?: number;
  borradas?: number;
}

const UNITS = [
  ['tareas', 'sync_u_tarea', 'task', 'sync_u_tareas', 'tasks'],
  ['eventos', 'sync_u_evento', 'event', 'sync_u_eventos', 'events'],
  ['horarios', 'sync_u_horario', 'schedule', 'sync_u_horarios', 'schedules'],
  ['notas', 'sync_u_nota', 'note', 'sync_u_notas', 'notes'],
  ['borradas', 'sync_u_borrada', 'deletion', 'sync_u_borradas', 'deletions']
] as const;

// A merge result in words: "1 task, 3 deletions", or "no changes". A record
// read back from storage may lack counts; a missing count counts as 0.
export function cambiosText(resumen: CambiosCounts): string {
  const parts: string[] = [];
  for (const [field, oneKey, one, manyKey, many] of UNITS) {
    const count = Number(resumen[field] ?? 0);
    if (!(count > 0)) continue;
    const unit = count === 1 ? temaText(oneKey, one) : temaText(manyKey, many);
    parts.push(count + ' ' + unit);
  }
  return parts.length > 0 ? parts.join(', ') : temaText('sync_sin_cambios', 'no changes');
}
