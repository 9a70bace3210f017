import { describe, expect, it } from 'vitest';
import { panelFor } from './escape';

describe('panelFor', () => {
  // Panels in the order they opened, each owning the focus targets it lists.
  const panels = [
    { id: 'menu', owns: ['menu button', 'row'] },
    { id: 'picker', owns: ['picker button', 'energy'] },
  ];
  const owns = (p: (typeof panels)[number], f: unknown) => p.owns.includes(String(f));
  it.each([
    ['picker button', 'picker'],
    ['energy', 'picker'],
    ['menu button', 'menu'],
    ['row', 'menu'],
    [null, 'picker'],
    ['composer line', null],
  ])('with the focus on %s, Escape closes %s', (focused, closed) => {
    expect(panelFor(panels, focused, owns)?.id ?? null).toBe(closed);
  });
});
