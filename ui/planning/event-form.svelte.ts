// The event form: a panel of the composer through which every new event is
// made, whatever screen is open. The composer's line is the event's name.

import { bumpNotifTick, bumpTick } from '$base/ui-state.svelte';
import { planningState } from './planning-state.svelte';
import { errorText, invoke } from '$base/invoke';
import { localDate } from '$base/clock';
import { composerState, showCaptureMark } from './composer-state.svelte';
import { changeEngineTask, engineState } from './engine.svelte';
import {
  avisoRefused,
  cadaRefused,
  fechaRefused,
  newEventAmbito,
  newEventFields,
  routineArgs,
  type EventFields,
} from './events/rules';
import { horariosState } from './horarios-state.svelte';
import { temaText } from '$story/texts';

export interface EventFormState extends Omit<EventFields, 'nombre'> {
  open: boolean;
  // The date field refused at the last Save.
  fechaMarked: boolean;
  // The repeat count was refused at the last Save.
  cadaMarked: boolean;
  // The minutes before were refused at the last Save.
  avisoMarked: boolean;
  // The line, the event's name, was blank at the last Save.
  nameMissing: boolean;
  saving: boolean;
}

function defaults(): Omit<EventFormState, 'open'> {
  const { nombre: _, ...fields } = newEventFields(localDate(new Date()));
  return { ...fields, fechaMarked: false, cadaMarked: false, avisoMarked: false, nameMissing: false, saving: false };
}

export const eventForm: EventFormState = $state({ open: false, ...defaults() });

export function openEventForm(): void {
  Object.assign(eventForm, defaults(), { open: true });
}

// Closes the panel, drops a task being turned into an event, clears the line.
export function cancelEventForm(): void {
  eventForm.open = false;
  planningState.convertTask = null;
  composerState.input = '';
}

// The name is the line without a leading "@". A blank name is said at the
// line, a refused date is marked and a refused repeat count or minutes
// are said at their field, and nothing is sent; a refused event keeps the form as it was and
// shows why.
export async function saveEventForm(): Promise<void> {
  if (!eventForm.open || eventForm.saving) return;
  const nombre = composerState.input.trim().replace(/^@\s*/, '');
  eventForm.nameMissing = nombre === '';
  if (eventForm.nameMissing) {
    composerState.error = temaText('nativo_evento_sin_nombre');
    return;
  }
  eventForm.fechaMarked = fechaRefused(eventForm.cada, eventForm.fecha);
  eventForm.cadaMarked = cadaRefused(eventForm.cada, eventForm.cadaN);
  eventForm.avisoMarked = avisoRefused(eventForm.aviso);
  if (eventForm.fechaMarked || eventForm.cadaMarked || eventForm.avisoMarked) return;
  const converting = planningState.convertTask;
  eventForm.saving = true;
  composerState.error = '';
  try {
    await invoke('add_routine', {
      ...routineArgs({ ...eventForm, nombre }),
      ambito: newEventAmbito(nombre, converting?.ambito ?? null, horariosState.actual, horariosState.horarios),
    });
  } catch (e) {
    composerState.error = errorText(e);
    return;
  } finally {
    eventForm.saving = false;
  }
  if (converting) {
    const remove = () => invoke('delete_task', { id: converting.id });
    // The task is an event now; a task that stays behind is only a leftover.
    await (engineState.task?.id === converting.id ? changeEngineTask(remove) : remove()).catch(() => {});
  }
  planningState.convertTask = null;
  eventForm.open = false;
  composerState.input = '';
  showCaptureMark('event');
  bumpTick();
  bumpNotifTick();
}
