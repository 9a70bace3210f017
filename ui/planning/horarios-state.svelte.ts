// The user's schedules and the name of the slot active now, shared by every
// screen that shows slots. The root layout keeps `actual` current; the
// schedule editor and a sync that changed data reload `horarios`.

import { invoke, type Invoke } from '$base/invoke';
import type { ClockReading } from '$base/clock';
import { currentSlot } from './horarios';
import type { Horario } from './records';

export const horariosState: { horarios: Horario[]; actual: string | null } = $state({ horarios: [], actual: null });

let lastRead: Promise<void> | null = null;

// Replaces the list with a fresh answer; a failure leaves it and is passed on.
export function loadHorarios(call: Invoke = invoke): Promise<void> {
  const read = call<Horario[]>('list_horarios').then((list) => {
    horariosState.horarios = list;
  });
  lastRead = read;
  return read;
}

// Settles once the schedules have been read, or their read failed: the one
// under way or done last, or a new one when none was asked for yet.
export function horariosRead(): Promise<void> {
  return (lastRead ?? loadHorarios()).catch(() => {});
}

// The root layout's clock is the only caller.
export function updateActual(at: ClockReading): void {
  horariosState.actual = currentSlot(horariosState.horarios, at.minuteOfDay, at.weekday)?.nombre ?? null;
}
