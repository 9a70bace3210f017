// What the reward toast shows for an award or an unlock: the experience, a
// new level, new achievements, objects just earned and news of the journey.
// Small awards pass quietly; a toast that lists objects stays longer.

import type { ObjetoCompilado } from './pack';
import type { AwardResult } from './records';

export const TOAST_MS = 2800;
export const TOAST_OBJECTS_MS = 4200;

// The journey moved on (to an anchor or not) between two flashes, or not.
export type JourneyNews = 'ancla' | 'avance' | null;

// From the walked nodes counted at the previous flash to those counted now.
// Every fifth node index is an anchor's place, so walking past one of them
// reached a new place on the map.
export function journeyNews(before: number | null, after: number | null): JourneyNews {
  if (before === null || after === null || after <= before) return null;
  for (let i = before; i < after; i++) if (i % 5 === 0) return 'ancla';
  return 'avance';
}

export interface RewardToast {
  xp: number;
  nivel: number | null; // the level reached, when it rose
  logros: readonly string[];
  objetos: readonly ObjetoCompilado[];
  viaje: JourneyNews;
  ms: number; // how long it shows
}

// The toast for one flash, or null when it brings too little to show.
export function rewardToast(
  flash: AwardResult,
  objetos: readonly ObjetoCompilado[],
  viaje: JourneyNews,
): RewardToast | null {
  const logros = Array.isArray(flash.new_logros) ? flash.new_logros : [];
  const worth = flash.leveled_up || logros.length > 0 || objetos.length > 0 || flash.delta >= 5 || viaje !== null;
  if (!worth) return null;
  return {
    xp: flash.delta,
    nivel: flash.leveled_up ? flash.level : null,
    logros,
    objetos,
    viaje,
    ms: objetos.length > 0 ? TOAST_OBJECTS_MS : TOAST_MS,
  };
}

// Walked nodes of one story's journey.
export interface WalkedCount {
  story: string;
  count: number;
}

// What one rise of the flash counter is read with: the objects the result
// earned and the walked nodes now (null while the journey is not known).
export interface FlashReading {
  objetos: (flash: AwardResult) => readonly ObjetoCompilado[];
  walked: () => WalkedCount | null;
}

// Follows the flash counter: each rise is handled once; the journey count of
// the last flash is kept for the next, none at start, so the first award
// after a start never reports journey progress. Counts of two stories'
// journeys are never compared.
export class ToastFollower {
  private walkedAtLastFlash: WalkedCount | null = null;

  constructor(private seq: number) {}

  take(seq: number, flash: AwardResult | null, read: FlashReading): RewardToast | null {
    if (seq <= this.seq) return null;
    this.seq = seq;
    if (!flash) return null;
    const objetos = read.objetos(flash);
    const walked = read.walked();
    const before = this.walkedAtLastFlash;
    const viaje = journeyNews(
      before && walked && before.story === walked.story ? before.count : null,
      walked?.count ?? null,
    );
    this.walkedAtLastFlash = walked;
    return rewardToast(flash, objetos, viaje);
  }
}
