// A list that several parts of the page show (the tasks, the routines), read
// from the native side in one place. A part that shows it reads it when it
// opens; after that, each move of the shared tick reads it once for every
// part that is open, however many there are.

import { untrack } from 'svelte';
import { refreshTicks } from '$base/ui-state.svelte';
import { ReadOrder } from './screen-line.svelte';

export class SharedList<T> {
  // Null until the first answer: a part that counts the list can tell "not
  // read yet" from "empty". Held as read, not deeply watched: every change
  // is a new read, and a list of thousands costs nothing to hold.
  value: T | null = $state.raw(null);
  private order = new ReadOrder();
  private tickRead: { tick: number; read: Promise<T> } | null = null;
  private latest: Promise<T> | null = null;

  // `merge`: how a new read takes the place of the list shown, e.g. keeping
  // the rows it did not change so that only the changed ones are redrawn.
  constructor(
    private readonly read: () => Promise<T>,
    private readonly merge: (shown: T | null, next: T) => T = (_, next) => next,
  ) {}

  // Always asks; rejects with the failing command's text, keeping the list.
  // Settles once the list shows this read or a later one, so that a caller
  // overtaken by another part's read still finds the list current.
  // It is also the read for the tick as it stands: a part that refreshes
  // before the tick moves again shares it.
  load(): Promise<T> {
    const current = this.order.next();
    const landed = this.read().then((value) => {
      if (current()) this.value = this.merge(this.value, value);
      return value;
    });
    this.latest = landed;
    const read = landed.then((value) => (current() ? value : this.settled()));
    this.tickRead = { tick: refreshTicks.tick, read };
    return read;
  }

  private settled(): Promise<T> {
    const latest = this.latest!;
    return latest.then((value) => (latest === this.latest ? value : this.settled()));
  }

  // The read for the tick as it stands, shared by every part that asks for it.
  refresh(): Promise<T> {
    if (this.tickRead?.tick !== refreshTicks.tick) return this.load();
    return this.tickRead.read;
  }

  // From a component's script: a read when it opens, then a refresh at each
  // move of the tick while it is shown. Failures go to `onError`.
  follow(onError: (e: unknown) => void): void {
    let opened = false;
    $effect(() => {
      void refreshTicks.tick;
      untrack(() => {
        const read = opened ? this.refresh() : this.load();
        opened = true;
        read.catch(onError);
      });
    });
  }
}
