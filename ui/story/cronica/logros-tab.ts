// The achievements tab of Crónica: the story's items, and the achievement
// grid built from the display groups, where each group shows what is held up
// to its next goal.

export interface ItemCell<T> {
  objeto: T;
  ganado: boolean;
}

// Every earned object in story order, then the first one still to earn.
export function itemsGrid<T extends { ganado: boolean }>(objects: readonly T[]): ItemCell<T>[] {
  const earned = objects.filter((o) => o.ganado).map((objeto) => ({ objeto, ganado: true }));
  const goal = objects.find((o) => !o.ganado);
  return goal ? [...earned, { objeto: goal, ganado: false }] : earned;
}

export interface LogroCell {
  id: string;
  held: boolean;
}

// Shortcuts and scene clicks are found by chance, never set as goals.
function foundByChance(id: string, def: { regla?: unknown } | undefined): boolean {
  if (id.startsWith('atajo_')) return true;
  const regla = def?.regla;
  return typeof regla === 'object' && regla !== null && (regla as { tipo?: unknown }).tipo === 'click_evento';
}

// One row per group that has a goal to show: its achievements up to and
// including the first one not held. The chance ones that are held follow in
// a last row. An achievement listed in two groups shows once, where it comes
// first.
export function logrosGrid(
  grupos: readonly (readonly string[])[],
  catalogue: ReadonlyMap<string, { regla?: unknown }>,
  held: readonly string[],
): LogroCell[][] {
  const have = new Set(held);
  const shown = new Set<string>();
  const rows: LogroCell[][] = [];
  const found: LogroCell[] = [];
  for (const grupo of grupos) {
    const row: LogroCell[] = [];
    let goalShown = false;
    for (const id of grupo) {
      if (shown.has(id)) continue;
      if (foundByChance(id, catalogue.get(id))) {
        if (have.has(id)) found.push({ id, held: true });
        shown.add(id);
        continue;
      }
      if (goalShown) continue;
      row.push({ id, held: have.has(id) });
      shown.add(id);
      if (!have.has(id)) goalShown = true;
    }
    if (row.length > 0) rows.push(row);
  }
  if (found.length > 0) rows.push(found);
  return rows;
}

export type LogroIcon = { url: string; texto: null } | { url: null; texto: string };

// An achievement's icon for the scheme: its picture when it resolves,
// otherwise its text, otherwise a medal.
export function logroIcon(
  icon: unknown,
  oscuro: boolean,
  pickVariant: (value: unknown, key: string, fallback: unknown) => unknown,
  resolveArt: (ref: unknown) => string | null,
): LogroIcon {
  const url = resolveArt(pickVariant(icon, oscuro ? 'oscuro' : 'claro', ''));
  if (url) return { url, texto: null };
  return { url: null, texto: typeof icon === 'string' && icon !== '' ? icon : '🏅' };
}
