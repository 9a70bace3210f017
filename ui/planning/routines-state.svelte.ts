// Routines and dated events: the one read of the routine list, shared by
// Inicio and Eventos, attending one, and what the Eventos screen does to
// them, the import of shared calendar events included.

import { invoke } from '$base/invoke';
import { bumpNotifTick } from '$base/ui-state.svelte';
import { awardAndCheckLogros } from '$story/rewards';
import { eventAwardDetail } from './events/award';
import type { IcsEvent } from './events/ics';
import { ALL_DAYS, newEventAmbito, routineArgs, type EventFields } from './events/rules';
import { horariosState } from './horarios-state.svelte';
import { planningState } from './planning-state.svelte';
import type { Rutina } from './records';
import { ScreenLine } from './screen-line.svelte';
import { SharedList } from './shared-list.svelte';

export type RoutineList = SharedList<Rutina[]>;

export function createRoutineList(): RoutineList {
  return new SharedList(() => invoke<Rutina[]>('list_routines'));
}

// The page's one list.
export const routineList = createRoutineList();

// The award's detail comes from the row as it was before attending moved it
// on. A refused award takes nothing back.
export async function attendRoutine(r: Rutina): Promise<void> {
  const detail = eventAwardDetail(r);
  await invoke('attend_routine', { id: r.id });
  await awardAndCheckLogros('event', detail).catch(() => {});
}

// Only well-formed records of the shared-text intake are offered.
function isIcsEvent(e: unknown): e is IcsEvent {
  return (
    !!e &&
    typeof e === 'object' &&
    typeof (e as IcsEvent).nombre === 'string' &&
    typeof (e as IcsEvent).fecha === 'string'
  );
}

// The Eventos screen for one showing: its error line and the calendar events
// waiting in the import dialog. After each change made here the list is read
// again and the reminders are rescheduled.
export class EventosState {
  readonly line: ScreenLine;
  pending: IcsEvent[] = $state([]);
  ticked: boolean[] = $state([]);

  constructor(readonly list: RoutineList = routineList) {
    this.line = new ScreenLine(() => this.list.load());
  }

  get routines(): Rutina[] {
    return this.list.value ?? [];
  }

  get error(): string {
    return this.line.error;
  }

  // From the screen's script: read on opening and at every tick.
  follow(): void {
    this.list.follow(this.line.fail);
  }

  private async change(step: () => Promise<unknown>): Promise<boolean> {
    const ok = await this.line.act(step);
    if (ok) bumpNotifTick();
    return ok;
  }

  attend(r: Rutina): Promise<boolean> {
    return this.change(() => attendRoutine(r));
  }

  remove(r: Rutina): Promise<boolean> {
    return this.change(() => invoke('delete_routine', { id: r.id }));
  }

  // A refused switch shows nothing and reads nothing, so the switch goes on
  // showing the stored state; false says it was refused.
  async toggle(r: Rutina): Promise<boolean> {
    try {
      await invoke('toggle_routine', { id: r.id, activa: !r.activa });
    } catch {
      return false;
    }
    await this.list.load().catch(this.line.fail);
    bumpNotifTick();
    return true;
  }

  // The scope is never sent on edit. False when refused: the form stays.
  saveEdit(id: number, fields: EventFields): Promise<boolean> {
    return this.change(() => invoke('update_routine', { id, ...routineArgs(fields) }));
  }

  // Calendar events handed over by the shared-text intake, all ticked.
  takeShared(): void {
    const shared = planningState.sharedIcs;
    if (!shared) return;
    planningState.sharedIcs = null;
    const events = shared.filter(isIcsEvent);
    this.pending = events;
    this.ticked = events.map(() => true);
  }

  closeImport(): void {
    this.pending = [];
  }

  // Each ticked event in order; a refused one shows why and the next is
  // still added.
  async importTicked(): Promise<void> {
    const chosen = this.pending.filter((_, i) => this.ticked[i]);
    this.pending = [];
    for (const e of chosen) {
      try {
        await invoke('add_routine', {
          nombre: e.nombre,
          hora: e.hora ?? '09:00',
          dias: ALL_DAYS,
          avisoMinAntes: 10,
          fecha: e.fecha,
          cadaMeses: 0,
          cadaDias: 0,
          soloHabiles: false,
          ambito: newEventAmbito(e.nombre, null, horariosState.actual, horariosState.horarios),
        });
      } catch (err) {
        this.line.fail(err);
      }
    }
    await this.list.load().catch(this.line.fail);
    bumpNotifTick();
  }
}
