// Crónica's diary for one showing of the screen: the chronicle, the story's
// milestones and the history protection, read on opening and at every tick;
// reopening, re-filing and deleting entries; and the dialog that saves a
// link captured anywhere as a note.

import { untrack } from 'svelte';
import { errorText, invoke, openUrl } from '$base/invoke';
import { refreshTicks } from '$base/ui-state.svelte';
import { captureNote } from './capture';
import { Chronicle, DiaryRows, entryKey, openableLink, sharedNoteText, type DiaryRow } from './diary';
import type { Hito } from './diary-marks';
import { readDiary, takeDiaryReads } from './diary-reads';
import { keepUnchanged } from './paging';
import { planningState } from './planning-state.svelte';
import type { ItemActividad } from './records';
import { setTaskDone } from './task-list.svelte';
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
  // not worth watching one by one. The entries and milestones a read did not
  // change stay the objects they were, and a read that changed nothing
  // leaves the lists as they were, so nothing is worked out again.
  entries: ItemActividad[] = $state.raw([]);
  milestones: Hito[] = $state.raw([]);
  protection = $state('3');
  link: PendingLink | null = $state(null);
  readonly line = new ScreenLine(() => this.load());
  private order = new ReadOrder();
  private loaded = false;
  private rows = new DiaryRows();
  // The days, row count and stars of the whole chronicle, once per read.
  readonly chronicle = $derived(new Chronicle(this.entries, this.rows));

  get error(): string {
    return this.line.error;
  }

  // The three reads go out together, and land in order: a refusal stops
  // there and keeps what was read before it. The entries land with the
  // milestones, so the diary is worked out once for both.
  // The first load takes the reads a navigation here started, when fresh.
  async load(): Promise<void> {
    const current = this.order.next();
    const ahead = this.loaded ? null : takeDiaryReads();
    this.loaded = true;
    const [list, hitos, value] = await (ahead ?? readDiary());
    if (list.status === 'rejected') throw list.reason;
    if (current()) this.entries = keepUnchanged(this.entries, list.value, entryKey);
    if (hitos.status === 'rejected') throw hitos.reason;
    if (current()) this.milestones = keepUnchanged(this.milestones, hitos.value, (h) => `${h.kind} ${h.ref} ${h.ts}`);
    if (value.status === 'rejected') throw value.reason;
    if (current()) this.protection = value.value ?? '3';
  }

  // The days of a search's entries, their rows shared with the chronicle's.
  searchOf(entries: readonly ItemActividad[]): Chronicle {
    return new Chronicle(entries, this.rows);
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
