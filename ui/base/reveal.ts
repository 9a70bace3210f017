// A panel opened under its row (a menu, a form) is scrolled into the window
// when it opens, as far as it needs: the capture bar fixed at the foot would
// otherwise cover one opened near the bottom. The panel's own scroll margin
// keeps it clear of the bar.
export function revealed(node: HTMLElement) {
  node.scrollIntoView({ block: 'nearest' });
}
