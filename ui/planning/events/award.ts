// The detail of the "event" award for attending a routine or dated event:
// the same act earns the same experience on Inicio and on Eventos.

import type { Rutina } from '../records';

export type EventAwardDetail = 'anual' | 'mes' | 'semana' | 'puntual';

export function eventAwardDetail(r: Pick<Rutina, 'cada_meses' | 'cada_dias' | 'fecha'>): EventAwardDetail {
  if (r.cada_meses >= 6) return 'anual';
  if (r.cada_meses >= 1) return 'mes';
  if (r.cada_dias > 0) return 'semana';
  if (r.fecha) return 'puntual';
  return 'semana';
}
