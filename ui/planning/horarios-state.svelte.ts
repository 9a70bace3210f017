// The schedules as the interface last read them, and the name of the slot
// active now. The root layout keeps both current; every screen reads them.

import { invoke } from '$shell/invoke';
import type { ClockReading } from './clock';
import { currentSlot, type Horario } from './horarios';

export interface HorariosState {
  horarios: Horario[];
  actual: string | null;
}

export const horariosState: HorariosState = $state({ horarios: [], actual: null });

// Replaces the list with a fresh answer; a failure rejects with its text and
// leaves the list as it was, for the caller to show or drop.
export async function reloadHorarios(): Promise<void> {
  horariosState.horarios = await invoke<Horario[]>('list_horarios');
}

// Only the root layout's clock calls this.
export function updateActual(at: ClockReading): void {
  horariosState.actual = currentSlot(horariosState.horarios, at.weekday, at.minuteOfDay)?.nombre ?? null;
}
