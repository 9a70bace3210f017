// Progress numbers on the root element, for stories' own styles. The
// achievements, streak, earned objects and journey come from the
// gamification store and the journey once those exist; until then they stand
// at their values for "no state", and only today's counts move.

export interface ProgressInputs {
  tareasHoy: number;
  misionesHoy: number;
}

export function progressProperties(p: ProgressInputs): Record<string, string> {
  return {
    '--logros': '0',
    '--racha': '0',
    '--misiones-hoy': String(p.misionesHoy),
    '--tareas-hoy': String(p.tareasHoy),
    '--objetos-obtenidos': '0',
    '--objetos-lista': '""',
    '--viaje-paso-actual': '0',
    '--viaje-paso-siguiente': '0',
    '--viaje-porcentaje': '0'
  };
}
