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
  ['tareas', 'sync_u_tarea', 'sync_u_tareas'],
  ['eventos', 'sync_u_evento', 'sync_u_eventos'],
  ['horarios', 'sync_u_horario', 'sync_u_horarios'],
  ['notas', 'sync_u_nota', 'sync_u_notas'],
  ['borradas', 'sync_u_borrada', 'sync_u_borradas'],
] as const;

// A merge result in words: "1 task, 3 deletions", or "no changes". A record
// read back from storage may lack counts; a missing count counts as 0.
export function cambiosText(resumen: CambiosCounts): string {
  const parts: string[] = [];
  for (const [field, oneKey, manyKey] of UNITS) {
    const count = Number(resumen[field] ?? 0);
    if (!(count > 0)) continue;
    const unit = temaText(count === 1 ? oneKey : manyKey);
    parts.push(count + ' ' + unit);
  }
  return parts.length > 0 ? parts.join(', ') : temaText('sync_sin_cambios');
}
