import { beforeEach, describe, expect, it, vi } from 'vitest';
import { idiomaPref } from '$base/texts/language.svelte';
import { walkViaje, type ViajeInputs } from './journey';
import { fixtureStory } from './journey/fixture';
import {
  SEEN_KEY,
  countsColumn,
  journeyCard,
  missingList,
  nextLine,
  noteWalked,
  pendingLine,
  readSeen,
  type SeenStore,
} from './journey-card';
import { temaState } from './tema-state.svelte';
import { compiledPack } from './testing';

const story = fixtureStory();

// Level 1 at the story's start: the compass of "First Sip" (index 5) and the
// boots of "Muddy Crossing" (index 25) are still missing.
const inputs = (fields: Partial<ViajeInputs> = {}): ViajeInputs => ({
  seed: 1,
  level: 1,
  logros: [],
  nivelBase: 1,
  variables: {},
  oscuro: false,
  caminos: {},
  pasos: 0,
  ...fields,
});
const cardAt = (fields: Partial<ViajeInputs>) => journeyCard(walkViaje(story, inputs(fields), 3))!;

beforeEach(() => {
  idiomaPref.pref = 'en';
  // The lines are the interface's own words; the fixture renames none of them.
  temaState.actual = story;
});

describe('the card', () => {
  it.each([
    // At the start: on the first anchor, steps toward node 1.
    [{ pasos: 0 }, 'The Trailhead', 'next: ??? · 0/10 steps', null],
    [{ pasos: 20 }, 'The Grove of first light', 'next: ??? · 1/9 steps', null],
    // At index 5 the next anchor waits for the compass; its filler costs 8.
    [{ pasos: 40 }, 'The Misty Ridge', 'next: ??? · missing 🧭 Compass · 1/8 steps while you wait', null],
    // Walked on past it on fillers, the anchor stays pending.
    [{ pasos: 300 }, 'The Meadow of the pines', 'next: ??? · 17/18 steps', '🔒 First Sip awaits · missing 🧭 Compass'],
    // With the compass it was walked; the boots now hold "Muddy Crossing".
    [
      { pasos: 300, level: 2 },
      'The Ledge of moss',
      'next: ??? · 16/18 steps',
      '🔒 Muddy Crossing awaits · missing 🥾 Hiking Boots',
    ],
  ] as const)('with %o stands on %s', (fields, actual, next, pending) => {
    const card = cardAt(fields);
    expect(card.actual?.nombre).toBe(actual);
    expect(nextLine(card)).toBe(next);
    expect(pendingLine(card)).toBe(pending);
  });

  it('asks for a path at the fork instead of counting steps', () => {
    const card = cardAt({ level: 4, pasos: 1000 });
    expect(card.sig).toMatchObject({ nombre: 'The Rushing Creek', bifurcaEn: 9 });
    expect(card.sig?.opciones.map((o) => [o.id, o.icono, o.nombre])).toEqual([
      ['creek', '🌊', 'Wade the Creek'],
      ['rocks', '🪨', 'Hop the Stones'],
    ]);
    expect(nextLine(card)).toBeNull();
  });

  it('shows nothing for a story whose walk has no node at all', () => {
    const empty = compiledPack({ id: 'vacia' });
    expect(journeyCard(walkViaje(empty, inputs(), 3))).toBeNull();
    expect(journeyCard(null)).toBeNull();
  });

  it('lists missing objects by icon and name, a dot for one without an icon', () => {
    expect(missingList([{ icono: '🧭', nombre: 'Compass' }, { nombre: 'Rope' }, { icono: '', nombre: 'Lamp' }])).toBe(
      '🧭 Compass · • Rope · • Lamp',
    );
  });

  it.each([
    [null, { tareas: 0, misiones: 0 }, { logros: null, racha: null, hoy: null }],
    [
      { logros: ['a', 'b'], streak: 1 },
      { tareas: 0, misiones: 1 },
      { logros: 2, racha: null, hoy: { tareas: 0, misiones: 1 } },
    ],
    [
      { logros: [], streak: 4 },
      { tareas: 3, misiones: 0 },
      { logros: null, racha: 4, hoy: { tareas: 3, misiones: 0 } },
    ],
  ])('counts %o and %o as %o', (state, hoy, want) => {
    expect(countsColumn(state, hoy)).toEqual(want);
  });
});

// Local storage in memory; `fail` makes reads or writes throw, as a page
// without storage does.
function store(initial: string | null, fail: { read?: boolean; write?: boolean } = {}) {
  let value = initial;
  const s: SeenStore = {
    getItem: vi.fn((key: string) => {
      if (fail.read) throw new Error('SecurityError');
      return key === SEEN_KEY ? value : null;
    }),
    setItem: vi.fn((_key: string, v: string) => {
      if (fail.write) throw new Error('QuotaExceededError');
      value = v;
    }),
  };
  return { s, stored: () => value };
}

describe('the glow for nodes walked meanwhile', () => {
  it.each([
    // First start: nothing stored, no glow, the count is kept.
    [null, 7, false, '7'],
    // Two more nodes walked elsewhere: one glow.
    ['5', 7, true, '7'],
    ['7', 7, false, '7'],
    // Fewer (a story's progress reset): no glow, the new count is kept.
    ['9', 4, false, '4'],
    ['siete', 7, false, '7'],
  ])('stored %j, walked %i: glow %s, keeps %j', (stored, walked, glow, kept) => {
    const { s, stored: after } = store(stored);
    expect(noteWalked(s, walked)).toBe(glow);
    expect(after()).toBe(kept);
  });

  it('writes only when the number changed', () => {
    const { s } = store('7');
    noteWalked(s, 7);
    expect(s.setItem).not.toHaveBeenCalled();
  });

  it('counts an unreadable store as no stored number, and shrugs off a refused write', () => {
    const unreadable = store('5', { read: true });
    expect(readSeen(unreadable.s)).toBeNull();
    expect(noteWalked(unreadable.s, 7)).toBe(false);
    const full = store('5', { write: true });
    expect(noteWalked(full.s, 7)).toBe(true);
    expect(full.stored()).toBe('5');
    expect(noteWalked(null, 7)).toBe(false);
  });
});
