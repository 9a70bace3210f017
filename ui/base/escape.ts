// What a panel opened in place does with Escape (a row's menu or picker, a
// form or a question shown under its row, the composer's event form): the
// innermost one open closes, and the focus goes back to the control that
// opened it. A dialog's own keys (./modal.ts) come before any panel's.

import { tick } from 'svelte';

export interface EscapePanel {
  close: () => void;
  // Where the focus goes once the panel is closed: by default the control
  // that had it when the panel opened. A getter, since the control may be
  // drawn anew by the closing (a button that a question took the place of).
  opener?: () => HTMLElement | null;
}

interface OpenPanel {
  node: HTMLElement;
  panel: EscapePanel;
  openedFrom: HTMLElement | null;
}

const open: OpenPanel[] = [];

// The panel Escape closes, from the innermost: one holding the focus, or
// whose opener holds it, or any while the focus is on nothing (a control
// that went away with a click).
export function panelFor<P>(
  panels: readonly P[],
  focused: unknown,
  owns: (panel: P, focused: unknown) => boolean,
): P | null {
  for (let i = panels.length - 1; i >= 0; i--) {
    if (focused === null || owns(panels[i], focused)) return panels[i];
  }
  return null;
}

function openerOf(p: OpenPanel): HTMLElement | null {
  return p.panel.opener ? p.panel.opener() : p.openedFrom;
}

function closeAndGoBack(p: OpenPanel) {
  p.panel.close();
  void tick().then(() => {
    const back = openerOf(p);
    if (back?.isConnected) back.focus({ preventScroll: true });
  });
}

function onKey(event: KeyboardEvent) {
  if (event.key !== 'Escape' || event.defaultPrevented) return;
  const active = document.activeElement;
  const focused = active === null || active === document.body ? null : active;
  const p = panelFor(open, focused, (q, f) => f instanceof Node && (q.node.contains(f) || f === openerOf(q)));
  if (!p) return;
  event.preventDefault();
  closeAndGoBack(p);
}

// A control of a panel that cancels it (a question's "No") closes it as
// Escape does, the focus going back to the control that opened it rather
// than to the page's body.
export function cancelPanel(event: Event) {
  const control = event.currentTarget;
  if (!(control instanceof Node)) return;
  for (let i = open.length - 1; i >= 0; i--) {
    if (open[i].node.contains(control)) return closeAndGoBack(open[i]);
  }
}

export function escapeCloses(node: HTMLElement, panel: EscapePanel) {
  const active = document.activeElement;
  const entry: OpenPanel = {
    node,
    panel,
    openedFrom: active instanceof HTMLElement && !node.contains(active) ? active : null,
  };
  if (open.length === 0) document.addEventListener('keydown', onKey);
  open.push(entry);
  return {
    update(next: EscapePanel) {
      entry.panel = next;
    },
    destroy() {
      open.splice(open.indexOf(entry), 1);
      if (open.length === 0) document.removeEventListener('keydown', onKey);
    },
  };
}
