// The schedule and tag editor's working copy and commands. Every change that
// lands reloads the shared schedule list and tells the reminders.

import { loadHorarios } from '$planning/horarios-state.svelte';
import type { Horario } from '$planning/records';
import { bumpNotifTick } from '$base/ui-state.svelte';
import { invoke, reasonText } from '$base/invoke';
import { nativeKey } from '$base/native-texts';
import { temaState } from '$story';
import {
  confirmArgs,
  defaultColor,
  draftFor,
  matchHours,
  newDraft,
  paletteColors,
  type EditorDraft,
} from './horario-editor';

export class HorariosEditor {
  // Null while the editor is closed.
  draft: EditorDraft | null = $state(null);
  // A schedule needs a name: said at the name's field until it is typed in.
  nameMissing = $state(false);

  constructor(private readonly fail: (e: unknown) => void) {}

  get palette(): string[] {
    return paletteColors(temaState.actual?.paletaHorarios);
  }

  // Also run by the Datos tab after a merge.
  reload = (): Promise<void> => loadHorarios().catch(this.fail);

  openNew(): void {
    this.nameMissing = false;
    this.draft = newDraft(defaultColor(this.palette));
  }

  openEdit(h: Horario): void {
    this.nameMissing = false;
    this.draft = draftFor(h, defaultColor(this.palette));
  }

  close(): void {
    this.nameMissing = false;
    this.draft = null;
  }

  matchHours(): void {
    if (this.draft) this.draft.days = matchHours(this.draft.days);
  }

  // A blank name is never sent, and the native side's refusal of one (a
  // blank it trims that the page does not) is said at the field the same way;
  // any other refusal keeps the editor open as it was. Answers whether it landed.
  async confirm(): Promise<boolean> {
    const draft = this.draft;
    if (!draft) return false;
    const args = confirmArgs(draft);
    this.nameMissing = args === null;
    if (!args) return false;
    const { nombre, dias, color } = args;
    try {
      if (draft.id === null) await invoke('add_horario', { nombre, dias, color });
      else await invoke('update_horario', { id: draft.id, nombre, dias, color });
    } catch (e) {
      if (nativeKey(reasonText(e)) === 'nativo_horario_sin_nombre') this.nameMissing = true;
      else this.fail(e);
      return false;
    }
    this.draft = null;
    await this.reload();
    bumpNotifTick();
    return true;
  }

  async remove(id: number): Promise<void> {
    try {
      await invoke('delete_horario', { id });
    } catch (e) {
      this.fail(e);
      return;
    }
    await this.reload();
    bumpNotifTick();
  }
}
