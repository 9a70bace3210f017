import { describe, expect, it } from 'vitest';
import { cronicaTab, cronicaTabFromQuery, stepCronicaTab } from './cronica-tab.svelte';

describe('stepCronicaTab', () => {
  it.each([
    ['diario', 1, true, 'viaje'],
    ['viaje', 1, true, 'logros'],
    ['logros', 1, false, 'logros'],
    ['logros', -1, true, 'viaje'],
    ['diario', -1, false, 'diario'],
    ['otra', 1, true, 'diario'],
    ['otra', -1, true, 'logros'],
  ] as const)('from %s by %i answers %s and leaves %s', (from, direction, changed, to) => {
    cronicaTab.tab = from;
    expect(stepCronicaTab(direction)).toBe(changed);
    expect(cronicaTab.tab).toBe(to);
  });
});

describe('cronicaTabFromQuery', () => {
  it.each([
    ['?tab=logros', 'logros'],
    ['?tab=viaje', 'viaje'],
    ['?tab=diario', 'diario'],
    ['?tab=Logros', 'diario'],
    ['', 'diario'],
  ])('%s opens %s', (query, tab) => {
    expect(cronicaTabFromQuery(new URLSearchParams(query))).toBe(tab);
  });
});
