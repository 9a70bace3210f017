// Long lists (the diary's days, the task lists) draw their first rows and
// grow by a page whenever their end comes near the window, so a year of data
// costs what a screenful costs. The rules here cut the lists down to the rows
// drawn and keep the rows a new read did not change, so a change redraws the
// rows it touched and no others.

import { sameRecord } from '$base/same';

// Rows drawn at first and added at each step: several screens' worth, so a
// fast scroll or a run of Tab presses does not reach the end before it grows.
export const PAGE_ROWS = 60;

// A screenful of rows: what a list draws in its first frame when that frame
// should come quickly; the rest of its first page follows in the next ones.
export const SCREEN_ROWS = 20;

// How far below the window the end of a list may still be when it grows.
export const GROW_MARGIN_PX = 1200;

// The next limit: up to the next whole page (a screenful or a task brought
// into view leaves a part of one), never past the rows there are (nor below
// one page).
export function grownLimit(limit: number, total: number): number {
  return Math.max(PAGE_ROWS, Math.min((Math.floor(limit / PAGE_ROWS) + 1) * PAGE_ROWS, total));
}

// A number of rows handed out to a screen's lists in the order it draws
// them: the list the rows run out in is cut short, those after it get none.
export class RowBudget {
  constructor(private left: number) {}

  rows<R>(rows: readonly R[]): R[] {
    const taken = rows.slice(0, Math.max(0, this.left));
    this.left -= taken.length;
    return taken;
  }

  // Each group beside the rows of it that are drawn; a group left without
  // rows is dropped. The group itself stays whole, for what acts on all of it.
  groups<G, R>(groups: readonly G[], rowsOf: (g: G) => readonly R[]): ShownGroup<G, R>[] {
    const shown: ShownGroup<G, R>[] = [];
    for (const group of groups) {
      if (this.left <= 0) break;
      const rows = this.rows(rowsOf(group));
      if (rows.length > 0) shown.push({ group, rows });
    }
    return shown;
  }
}

export interface ShownGroup<G, R> {
  group: G;
  rows: R[];
}

// The new list with each row that equals the previous list's row of the same
// key given back as that earlier object, so a keyed list leaves it alone; the
// previous list itself when the read changed nothing, so that nothing worked
// out from it is worked out again. A key the previous list holds twice
// reuses nothing for it.
export function keepUnchanged<T extends object>(
  previous: T[],
  next: readonly T[],
  keyOf: (row: T) => string | number,
): T[] {
  if (previous.length === 0) return [...next];
  const before = new Map<string | number, T | null>();
  for (const row of previous) {
    const key = keyOf(row);
    before.set(key, before.has(key) ? null : row);
  }
  let same = previous.length === next.length;
  const kept = next.map((row, i) => {
    const old = before.get(keyOf(row));
    const keep = old && sameRecord(old, row) ? old : row;
    same &&= keep === previous[i];
    return keep;
  });
  return same ? previous : kept;
}
