// Where the keyboard's focus goes once a row of a list was acted on (Tareas'
// tasks, Eventos' events). The action takes the row's menu, question or form
// away, and the focus with it; a keyboard or screen-reader user goes on from
// the row rather than from the top of the page.

import { tick } from 'svelte';

// The row that takes the focus, given the screen's order before the action
// and after it: the row's own while it is drawn (it may have moved to
// another list or card), else the row that followed it, or the one before it
// when none did; null when no row is left.
export function focusAfter(before: readonly number[], after: readonly number[], id: number): number | null {
  const left = new Set(after);
  if (left.has(id)) return id;
  const at = before.indexOf(id);
  for (let i = at + 1; i < before.length; i++) if (left.has(before[i])) return before[i];
  for (let i = at - 1; i >= 0; i--) if (left.has(before[i])) return before[i];
  return null;
}

export interface RowList {
  // The rows' ids in the order drawn, as it stands when asked.
  order: () => readonly number[];
  // The control that stands for a row, or null when it is not drawn.
  control: (id: number) => HTMLElement | null;
  // Where the focus goes when no row is left: the line that says so.
  empty: () => HTMLElement | null | undefined;
  // A list that draws its first rows only draws up to that many.
  reach?: (count: number) => void;
}

const lost = () => !document.activeElement || document.activeElement === document.body;

// Runs an action on row `id` and then puts the focus that went with the
// action's controls on the row that `focusAfter` names. A focus the user has
// put elsewhere meanwhile stays there.
export async function keepRowFocus(list: RowList, id: number, run: () => Promise<unknown>): Promise<void> {
  const before = list.order();
  await run();
  await tick();
  if (!lost()) return;
  const after = list.order();
  const target = focusAfter(before, after, id);
  if (target === null) {
    list.empty()?.focus();
    return;
  }
  list.reach?.(after.indexOf(target) + 1);
  await tick();
  if (lost()) list.control(target)?.focus();
}
