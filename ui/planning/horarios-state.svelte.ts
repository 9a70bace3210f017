// The user's schedules and the name of the slot active now, shared by every
// screen that shows slots. The root layout keeps `actual` current; the
// schedule editor and a sync that changed data reload `horarios`.

import { invoke } from '$base/invoke';
import type { ClockReading } from '$base/clock';
import { currentSlot } from './horarios';
import type { Horario } from './records';

export const horariosState: { horarios: Horario[]; actual: string | null } = $state({ horarios: [], actual: null });

// Replaces the list with a fresh answer; a failure leaves it and is passed on.
export async function loadHorarios(): Promise<void> {
  horariosState.horarios = await invoke<Horario[]>('list_horarios');
}

// The root layout's clock is the only caller.
export function updateActual(at: ClockReading): void {
  horariosState.actual = currentSlot(horariosState.horarios, at.minuteOfDay, at.weekday)?.nombre ?? null;
}
