// What every dialog does with the keyboard while it is open: it takes the
// focus (its first control, else the dialog itself), Tab and Shift+Tab go
// round its own controls only, Escape closes it, and the focus goes back to
// where it was once the dialog is gone.

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(node: HTMLElement): HTMLElement[] {
  return [...node.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);
}

// The key's effect inside a dialog: close, move the focus to a control, or
// leave it to the browser.
export function modalKeyStep(
  key: string,
  shift: boolean,
  controls: readonly unknown[],
  focused: unknown,
): { close: true } | { focus: number } | null {
  if (key === 'Escape') return { close: true };
  if (key !== 'Tab') return null;
  if (controls.length === 0) return { focus: -1 };
  const at = controls.indexOf(focused);
  if (shift) return at <= 0 ? { focus: controls.length - 1 } : null;
  return at === -1 || at === controls.length - 1 ? { focus: 0 } : null;
}

export function modal(node: HTMLElement, onclose: () => void) {
  let close = onclose;
  const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  if (!node.hasAttribute('tabindex')) node.tabIndex = -1;
  (focusables(node)[0] ?? node).focus({ preventScroll: true });

  const onKey = (event: KeyboardEvent) => {
    const controls = focusables(node);
    const step = modalKeyStep(event.key, event.shiftKey, controls, document.activeElement);
    if (!step) return;
    event.preventDefault();
    event.stopPropagation();
    if ('close' in step) close();
    else (controls[step.focus] ?? node).focus();
  };
  // A focus that lands outside (a click on the page behind) comes back in.
  const onFocusIn = (event: FocusEvent) => {
    if (event.target instanceof Node && !node.contains(event.target)) (focusables(node)[0] ?? node).focus();
  };
  document.addEventListener('keydown', onKey, true);
  document.addEventListener('focusin', onFocusIn);
  return {
    update(next: () => void) {
      close = next;
    },
    destroy() {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('focusin', onFocusIn);
      if (before?.isConnected) before.focus({ preventScroll: true });
    },
  };
}
