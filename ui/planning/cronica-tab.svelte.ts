// Crónica's selected tab, shared by the page and the root layout's swipe; it
// lives as long as the document.

export const CRONICA_TABS = ['diario', 'viaje', 'logros'] as const;
export type CronicaTabName = (typeof CRONICA_TABS)[number];

export const cronicaTab: { tab: string } = $state({ tab: 'diario' });

// Moves one tab along; false when already at that end of the row.
export function stepCronicaTab(direction: 1 | -1): boolean {
  const at = (CRONICA_TABS as readonly string[]).indexOf(cronicaTab.tab);
  if (at < 0) {
    cronicaTab.tab = direction === 1 ? 'diario' : 'logros';
    return true;
  }
  const next = at + direction;
  if (next < 0 || next >= CRONICA_TABS.length) return false;
  cronicaTab.tab = CRONICA_TABS[next];
  return true;
}

// The tab a freshly opened Crónica shows: the address's `tab` when it names
// "viaje" or "logros", else "diario".
export function cronicaTabFromQuery(search: URLSearchParams): CronicaTabName {
  const tab = search.get('tab');
  return tab === 'viaje' || tab === 'logros' ? tab : 'diario';
}
