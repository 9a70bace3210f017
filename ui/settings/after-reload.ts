// What the Datos tab hands across the page reload that follows a restore, a
// replacing import or a reset: the person comes back to the Datos tab, on the
// backups sub-tab they were on, and after a restore reads its result there,
// the rows left out included, until they move on. It is kept in the page's
// session storage, which outlives a reload but not the window, and taken out
// as it is read, so that no later visit or start shows it again. Read back
// it is outside input: anything but what `carriedText` writes counts as
// nothing.

import type { BackupsSubTab, RestoredCounts } from './datos';

export interface ReloadCarry {
  subTab: BackupsSubTab;
  // The restore's counts; none after a reset.
  restaurado?: RestoredCounts;
}

export type SessionStore = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export const RELOAD_CARRY_KEY = 'nuvel_ajustes_recarga';

// Far above what `carriedText` writes; a longer value is not read at all.
const MAX_CARRIED_LENGTH = 1024;

const SUB_TABS: readonly string[] = ['manual', 'auto'] satisfies BackupsSubTab[];

// The counts the restore's message tells of.
const COUNTS = ['tareas', 'eventos', 'horarios', 'notas', 'borradas', 'filas_invalidas'] as const;

const isCount = (n: unknown): n is number => Number.isSafeInteger(n) && (n as number) >= 0;

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

// The value kept for the reload: the sub-tab, and of the restore's answer
// only the counts its message tells of.
export function carriedText(carry: ReloadCarry): string {
  const value: ReloadCarry = { subTab: carry.subTab };
  if (carry.restaurado) {
    const counts: RestoredCounts = {};
    for (const field of COUNTS) {
      const n = carry.restaurado[field];
      if (isCount(n)) counts[field] = n;
    }
    value.restaurado = counts;
  }
  return JSON.stringify(value);
}

// The kept value, or null for none and for anything it does not read as:
// other members, another sub-tab, a count that is no whole number from 0.
export function parseCarried(value: string | null): ReloadCarry | null {
  if (value === null || value.length > MAX_CARRIED_LENGTH) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(value);
  } catch {
    return null;
  }
  if (!isRecord(parsed)) return null;
  const { subTab, restaurado, ...others } = parsed;
  if (Object.keys(others).length > 0 || typeof subTab !== 'string' || !SUB_TABS.includes(subTab)) return null;
  const carry: ReloadCarry = { subTab: subTab as BackupsSubTab };
  if (restaurado === undefined) return carry;
  if (!isRecord(restaurado)) return null;
  const counts: RestoredCounts = {};
  for (const [field, n] of Object.entries(restaurado)) {
    const known = COUNTS.find((c) => c === field);
    if (!known || !isCount(n)) return null;
    counts[known] = n;
  }
  carry.restaurado = counts;
  return carry;
}

// The page's session storage, or null where the page may not use it.
export function pageSession(): SessionStore | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

// A store that refuses the value leaves the reload as it was: onto the
// screen's first tab, the result in the last-sync line alone.
export function carryAcrossReload(store: SessionStore | null, carry: ReloadCarry): void {
  try {
    store?.setItem(RELOAD_CARRY_KEY, carriedText(carry));
  } catch {
    // Nothing more to do.
  }
}

// The value kept for this start, taken out of the store; a value that could
// not be taken out is not shown, so that it never shows twice.
export function takeCarried(store: SessionStore | null): ReloadCarry | null {
  if (!store) return null;
  let value: string | null;
  try {
    value = store.getItem(RELOAD_CARRY_KEY);
    if (value === null) return null;
    store.removeItem(RELOAD_CARRY_KEY);
  } catch {
    return null;
  }
  return parseCarried(value);
}
