// The schedule and tag editor's working copy and commands. Every change that
// lands reloads the shared schedule list and tells the reminders.

import { loadHorarios } from '$planning/horarios-state.svelte';
import type { Horario } from '$planning/records';
import { bumpNotifTick } from '$base/ui-state.svelte';
import { invoke } from '$base/invoke';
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

  constructor(private readonly fail: (e: unknown) => void) {}

  get palette(): string[] {
    return paletteColors(temaState.actual?.paletaHorarios);
  }

  // Also run by the Datos tab after a merge.
  reload = (): Promise<void> => loadHorarios().catch(this.fail);

  openNew(): void {
    this.draft = newDraft(defaultColor(this.palette));
  }

  openEdit(h: Horario): void {
    this.draft = draftFor(h, defaultColor(this.palette));
  }

  close(): void {
    this.draft = null;
  }

  matchHours(): void {
    if (this.draft) this.draft.days = matchHours(this.draft.days);
  }

  // A blank name is never sent; a refusal keeps the editor open as it was.
  async confirm(): Promise<void> {
    const draft = this.draft;
    const args = draft && confirmArgs(draft);
    if (!draft || !args) return;
    const { nombre, dias, color } = args;
    try {
      if (draft.id === null) await invoke('add_horario', { nombre, dias, color });
      else await invoke('update_horario', { id: draft.id, nombre, dias, color });
    } catch (e) {
      this.fail(e);
      return;
    }
    this.draft = null;
    await this.reload();
    bumpNotifTick();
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
