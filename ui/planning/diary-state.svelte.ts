// Crónica's diary for one showing of the screen: the chronicle, the story's
// milestones and the history protection, read on opening and at every tick;
// reopening, re-filing and deleting entries; and the dialog that saves a
// link captured anywhere as a note.

import { untrack } from 'svelte';
import { errorText, invoke, openUrl } from '$base/invoke';
import { refreshTicks } from '$base/ui-state.svelte';
import { captureNote } from './capture';
import { openableLink, sharedNoteText, type DiaryRow } from './diary';
import type { Hito } from './diary-marks';
import { planningState } from './planning-state.svelte';
import type { ItemActividad } from './records';
import { setTaskDone } from './reminders/state.svelte';
import { ReadOrder, ScreenLine } from './screen-line.svelte';

// The save dialog of a pending link; `url` null for a plain text.
export interface PendingLink {
  titulo: string;
  url: string | null;
  error: string;
  saving: boolean;
}

export class DiaryState {
  // As read: a new read replaces it whole, and thousands of entries are
  // not worth watching one by one.
  entries: ItemActividad[] = $state.raw([]);
  milestones: Hito[] = $state.raw([]);
  protection = $state('3');
  link: PendingLink | null = $state(null);
  readonly line = new ScreenLine(() => this.load());
  private order = new ReadOrder();

  get error(): string {
    return this.line.error;
  }

  // The three reads in order; a refusal stops there and keeps what was read.
  async load(): Promise<void> {
    const current = this.order.next();
    const list = await invoke<ItemActividad[]>('list_activity');
    if (current()) this.entries = list;
    const hitos = await invoke<Hito[]>('list_hitos');
    if (current()) this.milestones = hitos;
    const value = await invoke<string | null>('get_setting', { key: 'history_protection' });
    if (current()) this.protection = value ?? '3';
  }

  // From the screen's script: read on opening and at every tick.
  follow(): void {
    $effect(() => {
      void refreshTicks.tick;
      untrack(() => void this.load().catch(this.line.fail));
    });
  }

  reopen(row: DiaryRow): Promise<boolean> {
    return this.line.act(() => setTaskDone(row.id, false));
  }

  // `ambito` null: "Others". Tasks are re-filed in their table, notes and
  // events in the journal; the kind tells which.
  chooseScope(row: DiaryRow, ambito: string | null): Promise<boolean> {
    return this.line.act(() => invoke('set_ambito', { kind: row.kind, id: row.id, ambito }));
  }

  // A merged run deletes its sessions one after another; a refusal leaves
  // the earlier ones deleted and tries no more.
  remove(row: DiaryRow): Promise<boolean> {
    return this.line.act(async () => {
      for (const id of row.ids) await invoke('delete_activity', { kind: row.kind, id });
    });
  }

  // Only an address that is a link note's and parses as http or https is handed on.
  openLink(row: DiaryRow): void {
    const url = openableLink(row.text);
    if (url) openUrl(url).catch(() => {});
  }

  // A link captured anywhere waits here, in the save dialog.
  takeShared(): void {
    const shared = planningState.sharedNota;
    if (!shared) return;
    planningState.sharedNota = null;
    this.link = { titulo: shared.titulo, url: shared.url, error: '', saving: false };
  }

  closeLink(): void {
    if (!this.link?.saving) this.link = null;
  }

  // The dialog closes only once the note is stored; a refusal keeps it open
  // with what was typed and shows why. A blank title saves nothing.
  async saveLink(): Promise<void> {
    const l = this.link;
    if (!l || l.saving) return;
    const titulo = l.titulo.trim();
    if (titulo === '') return;
    l.saving = true;
    l.error = '';
    try {
      await captureNote(sharedNoteText(titulo, l.url));
    } catch (e) {
      l.error = errorText(e);
      l.saving = false;
      return;
    }
    if (this.link === l) this.link = null;
    await this.load().catch(this.line.fail);
  }
}
