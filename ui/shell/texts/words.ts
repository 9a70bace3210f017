// Counts and durations in words.

import { temaText, temaTextFmt } from '../../story/texts';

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

// A remaining time of `minutes` in words, rounded the way a person says it:
// "a few minutes", "~25 min", "~1 h", "~1.5 h".
export function leftText(minutes: number): string {
  if (!(minutes >= 5)) return temaText('left_unos_min', 'a few minutes');
  if (minutes < 60) {
    return temaTextFmt('left_min', '~{n} min', { n: Math.max(5, Math.round(minutes / 5) * 5) });
  }
  const h = Math.floor(minutes / 60);
  const rest = minutes - h * 60;
  if (rest < 15) return temaTextFmt('left_h', '~{h} h', { h });
  if (rest < 45) return temaTextFmt('left_h_media', '~{h}.5 h', { h });
  return temaTextFmt('left_h', '~{h} h', { h: h + 1 });
}
