// Progress numbers on the root element, for stories' own styles: the
// achievements, the streak, today's finished work, the active story's earned
// objects and where its journey stands.

import { ID_RULE, storyStyleValue, type PackOrigin } from '$story';

export interface ProgressInputs {
  // The achievements held and the streak; null before the first state.
  gamification: { logros: readonly string[]; streak: number } | null;
  tareasHoy: number;
  misionesHoy: number;
  // The active story's earned objects' ids, in its order, and that story.
  objetos: readonly string[];
  story: PackOrigin | null;
  // The default walk; null while the state, the story or the journey seed is missing.
  walk: { pasosEnNodo: number; siguiente: { costo: number } | null } | null;
}

// The ids as one CSS string. Ids follow the pack check's id rule, which
// leaves nothing to escape; one that does not is left out all the same.
function objectList(ids: readonly string[], story: PackOrigin | null): string {
  return storyStyleValue(`"${ids.filter((id) => ID_RULE.test(id)).join(',')}"`, story) ?? '""';
}

export function progressProperties(p: ProgressInputs): Record<string, string> {
  const pasos = p.walk?.pasosEnNodo ?? 0;
  const costo = p.walk?.siguiente?.costo ?? 0;
  return {
    '--logros': String(p.gamification?.logros.length ?? 0),
    '--racha': String(p.gamification?.streak ?? 0),
    '--misiones-hoy': String(p.misionesHoy),
    '--tareas-hoy': String(p.tareasHoy),
    '--objetos-obtenidos': String(p.objetos.length),
    '--objetos-lista': objectList(p.objetos, p.story),
    '--viaje-paso-actual': String(pasos),
    '--viaje-paso-siguiente': String(costo),
    '--viaje-porcentaje': String(costo > 0 ? Math.min(100, Math.round((pasos / costo) * 100)) : 0),
  };
}
