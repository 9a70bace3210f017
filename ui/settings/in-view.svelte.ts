// The result of a button, wherever it shows on the screen, is brought into
// view as it appears: an export, import or sync may end with its line far
// above or below where the person clicked. A line that says the same again is
// drawn anew (a keyed block), so it is brought back and announced again too.

import { onMount } from 'svelte';

// Brings the line into view when `fresh` holds as it is drawn.
export function inView(node: HTMLElement, fresh: boolean): void {
  if (!fresh) return;
  const still = matchMedia('(prefers-reduced-motion: reduce)').matches;
  node.scrollIntoView({ block: 'nearest', behavior: still ? 'auto' : 'smooth' });
}

// For a component whose lines outlive it in the screen's state: what it draws
// as it first shows is a result told before, drawn again when its tab comes
// back, and is left where it is; what appears after that is new. Called while
// the component is set up.
export function newResults(): { readonly fresh: boolean } {
  const shown = $state({ fresh: false });
  onMount(() => {
    const frame = requestAnimationFrame(() => (shown.fresh = true));
    return () => cancelAnimationFrame(frame);
  });
  return shown;
}
