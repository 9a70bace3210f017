// A row of controls that takes one stop of the Tab key (the navigation row):
// Tab reaches the row's current item, and the arrow keys, Home and End move
// the focus along the row, round from one end to the other.

export function rovingStep(key: string, at: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowRight':
    case 'ArrowDown':
      return (at + 1) % count;
    case 'ArrowLeft':
    case 'ArrowUp':
      return (at - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

// For the row's element: its items are the elements that match `items`.
export function rovingKeys(row: HTMLElement, items: string) {
  const onKey = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const all = [...row.querySelectorAll<HTMLElement>(items)];
    const at = all.findIndex((el) => el === document.activeElement);
    if (at === -1) return;
    const next = rovingStep(event.key, at, all.length);
    if (next === null) return;
    event.preventDefault();
    all[next].focus();
  };
  row.addEventListener('keydown', onKey);
  return { destroy: () => row.removeEventListener('keydown', onKey) };
}
