// A component that comes in a script of its own, fetched the first time it
// is asked for, so the first screen's scripts leave out what it does not
// show. Whoever shows it calls `load()` as soon as it may be needed (a panel
// when the line that opens it takes the focus), and draws `current` once it
// is there; until then it draws what it drew before.

import type { Component } from 'svelte';

// Any component, whatever its props.
type AnyComponent = Component<any>;

export interface LazyComponent<C extends AnyComponent> {
  // Null until the script has arrived; reactive.
  readonly current: C | null;
  // One fetch however often it is asked for; a failed one is tried again at
  // the next call.
  load(): Promise<C>;
}

export function lazyComponent<C extends AnyComponent>(fetch: () => Promise<{ default: C }>): LazyComponent<C> {
  let current = $state.raw<C | null>(null);
  let pending: Promise<C> | null = null;
  return {
    get current() {
      return current;
    },
    load() {
      pending ??= fetch().then(
        (m) => (current = m.default),
        (e: unknown) => {
          pending = null;
          throw e;
        },
      );
      return pending;
    },
  };
}
