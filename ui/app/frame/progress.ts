// Progress numbers on the root element, for stories' own styles. The earned
// objects and the journey position come with the journey generator; until
// then they stand at their values for "no journey".

export interface ProgressInputs {
  // The achievements held and the streak; null before the first state.
  gamification: { logros: readonly string[]; streak: number } | null;
  tareasHoy: number;
  misionesHoy: number;
}

export function progressProperties(p: ProgressInputs): Record<string, string> {
  return {
    '--logros': String(p.gamification?.logros.length ?? 0),
    '--racha': String(p.gamification?.streak ?? 0),
    '--misiones-hoy': String(p.misionesHoy),
    '--tareas-hoy': String(p.tareasHoy),
    '--objetos-obtenidos': '0',
    '--objetos-lista': '""',
    '--viaje-paso-actual': '0',
    '--viaje-paso-siguiente': '0',
    '--viaje-porcentaje': '0'
  };
}
