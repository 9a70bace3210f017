// The result of a button, wherever it shows on the screen, is brought into
// view as it appears: an export, import or sync may end with its line far
// above or below where the person clicked. A line that says the same again is
// drawn anew (a keyed block), so it is brought back and announced again too.
export function inView(node: HTMLElement): void {
  const still = matchMedia('(prefers-reduced-motion: reduce)').matches;
  node.scrollIntoView({ block: 'nearest', behavior: still ? 'auto' : 'smooth' });
}
