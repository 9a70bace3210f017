// The day energy: the user's own rating of the day, kept in the engine's
// record for the recommendation and in two settings so that it lasts the day.
// It lapses at local midnight.

import { getSetting, setSetting } from '$base/settings';
import { localDate } from '$base/clock';
import { engineState } from './engine.svelte';
import { isEsfuerzo, type Esfuerzo } from './records';

export const ENERGIA_SETTING = 'energia_dia';
export const ENERGIA_FECHA_SETTING = 'energia_dia_fecha';

// On a new local day the stored energy is emptied and reads as not chosen.
// Any failure leaves the energy as it was.
export async function loadDayEnergy(): Promise<void> {
  const today = localDate(new Date());
  try {
    const fecha = await getSetting(ENERGIA_FECHA_SETTING);
    if (fecha === today) {
      const stored = await getSetting(ENERGIA_SETTING);
      engineState.energy = isEsfuerzo(stored) ? stored : null;
      return;
    }
    engineState.energy = null;
    await setSetting(ENERGIA_SETTING, '');
    await setSetting(ENERGIA_FECHA_SETTING, today);
  } catch {
    // The energy in memory stands.
  }
}

// Takes effect at once; a failed store is not reported and the choice holds
// in memory for this run.
export async function setDayEnergy(level: Esfuerzo): Promise<void> {
  engineState.energy = level;
  const today = localDate(new Date());
  try {
    await setSetting(ENERGIA_SETTING, level);
    await setSetting(ENERGIA_FECHA_SETTING, today);
  } catch {
    // Kept in memory.
  }
}
