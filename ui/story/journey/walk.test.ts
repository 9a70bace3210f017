import { describe, expect, it } from 'vitest';
import { fixtureStory } from './fixture';
import { countAnchorsReached, MAX_ITERATIONS, walkViaje, type ViajeInputs, type ViajeNodo } from './walk';

const story = fixtureStory();
const ARTE = (story.gen as { arte: string[] }).arte;

// Level 1 at the story's start: only the canteen is earned, so "First Sip"
// (which needs the compass) is blocked.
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
// Every object of a level earned, and steps to walk well past the last anchor.
const FAR = { level: 20, pasos: 5000 };

const all = (fields: Partial<ViajeInputs>) => walkViaje(story, inputs(fields), Infinity);
const walkedAt = (nodes: ViajeNodo[], i: number) => nodes.find((n) => n.i === i && n.ensamblado);
const anchors = (nodes: ViajeNodo[]) => nodes.filter((n) => n.esAncla).map((n) => [n.i, n.nombre]);
// The steps it takes to walk every node before index i.
const stepsBefore = (fields: Partial<ViajeInputs>, i: number, s = story) =>
  walkViaje(s, inputs({ ...fields, pasos: 5000 }), Infinity)
    .visibles.filter((n) => n.ensamblado && n.i < i)
    .reduce((sum, n) => sum + n.costo, 0);

describe('generated nodes', () => {
  it('names, tells, prices and pictures node 1 of seed 1 from its own draws', () => {
    const node = walkViaje(story, inputs({ pasos: 10 })).visibles[1];
    expect(node).toMatchObject({
      i: 1,
      nombre: 'The Clearing of wildflowers',
      relato: 'Some hikes are about the summit; this one is about the walk itself.',
      esAncla: false,
      requiere: [],
      costo: 10,
      arte: ARTE[3],
      ensamblado: true,
    });
    expect(node.caminoId).toBeUndefined();
  });

  it('costs 7 to 10 steps at first and 15 to 18 from index 24 on', () => {
    const nodes = all({ ...FAR, caminos: { '9': 'creek' } }).visibles.filter((n) => !n.esAncla);
    for (const n of nodes.filter((n) => n.i <= 2))
      (expect(n.costo).toBeGreaterThanOrEqual(7), expect(n.costo).toBeLessThanOrEqual(10));
    const late = nodes.filter((n) => n.i >= 24).map((n) => n.costo);
    expect(late.length).toBeGreaterThan(200);
    expect(new Set(late)).toEqual(new Set([15, 16, 17, 18]));
  });

  it('gives the same journey for the same inputs and another one for another seed', () => {
    const a = all({ ...FAR, caminos: { '9': 'rocks' } });
    expect(all({ ...FAR, caminos: { '9': 'rocks' } })).toEqual(a);
    const b = all({ ...FAR, seed: 2, caminos: { '9': 'rocks' } });
    const names = (r: typeof a) => r.visibles.filter((n) => !n.esAncla).map((n) => n.nombre);
    expect(names(b)).not.toEqual(names(a));
    expect(anchors(b.visibles)).toEqual(anchors(a.visibles));
  });

  it('adds the lists of earned objects and of the chosen path to what nodes draw from', () => {
    const text = (r: ReturnType<typeof all>) => r.visibles.map((n) => n.nombre + ' ' + n.relato).join('\n');
    // The trail map (an achievement's object) adds a thing to name places after.
    expect(text(all({ ...FAR }))).not.toContain('the old trail map');
    expect(text(all({ ...FAR, logros: ['map_streak'] }))).toContain('the old trail map');
    const creek = text(all({ ...FAR, caminos: { '9': 'creek' } }));
    const rocks = text(all({ ...FAR, caminos: { '9': 'rocks' } }));
    expect(creek).toContain('Your socks are still drying on your pack');
    expect(creek).not.toContain('Not a drop on your boots');
    expect(rocks).toContain('Not a drop on your boots');
  });
});

describe('the start', () => {
  it.each([
    // steps, walked, steps left, next node
    [0, 1, 0, 1],
    [9, 1, 9, 1],
    [10, 2, 0, 2],
    [27, 3, 8, 3],
  ])('with %i steps walks %i nodes, %i steps toward node %i', (pasos, recorridos, pasosEnNodo, next) => {
    const r = walkViaje(story, inputs({ pasos }));
    expect(r).toMatchObject({ recorridos, pasosEnNodo, ocultosPrevios: 0 });
    expect(r.visibles[0]).toMatchObject({ i: 0, nombre: 'The Trailhead', esAncla: true, costo: 0, ensamblado: true });
    expect(r.siguiente).toMatchObject({ i: next, ensamblado: false, esSiguiente: true });
    expect(r.visibles.at(-1)).toBe(r.siguiente);
  });

  it.each([
    [undefined, 3, 6],
    [3, 3, 6],
    [0, 0, 9],
    [Infinity, 9, 0],
  ])('returns the last %s walked nodes and the next one', (visible, length, hidden) => {
    const r = walkViaje(story, inputs({ level: 20, pasos: stepsBefore({ level: 20 }, 9) }), visible);
    expect(r.recorridos).toBe(9);
    expect(r.visibles).toHaveLength(length + 1);
    expect(r.ocultosPrevios).toBe(hidden);
    expect(r.visibles.slice(0, -1).every((n) => n.ensamblado && !n.esSiguiente && n.faltan.length === 0)).toBe(true);
    expect(r.visibles.at(-2)?.i).toBe(length > 0 ? 8 : undefined);
  });

  it('ends an endless walk after its iteration cap, with the node after as the next one', () => {
    const r = walkViaje(story, inputs({ level: 20, pasos: Infinity, caminos: { '9': 'creek' } }));
    expect(r.recorridos).toBe(MAX_ITERATIONS);
    expect(r.siguiente?.i).toBe(MAX_ITERATIONS);
  });
});

describe('anchors and their objects', () => {
  it('walks a filler in place of an anchor whose object is missing, and tries it again five nodes on', () => {
    const r = all({ pasos: 200 });
    for (const i of [5, 10, 15]) expect(walkedAt(r.visibles, i)).toMatchObject({ esAncla: false });
    expect(r.siguiente?.esAncla).toBe(false);
    expect(r.anclaPendiente).toEqual({
      nombre: 'First Sip',
      faltan: [expect.objectContaining({ id: 'compass', nombre: 'Compass' })],
    });
  });

  it('stops at the blocked anchor when its filler is too dear, naming what it needs and what the filler costs', () => {
    const pasos = stepsBefore({}, 10);
    const r = all({ pasos });
    expect(r.siguiente).toMatchObject({ i: 10, nombre: 'First Sip', esAncla: true, opciones: [] });
    expect(r.siguiente?.faltan.map((o) => o.id)).toEqual(['compass']);
    // The filler that a few more steps would walk there.
    const filler = walkedAt(all({ pasos: pasos + 100 }).visibles, 10);
    expect(r.siguiente?.costoRelleno).toBe(filler?.costo);
    expect(r.anclaPendiente).toBeNull();
  });

  it('puts the anchor back at its own index once its object is earned, and walks on from there', () => {
    const before = all({ pasos: 200 });
    const after = all({ pasos: 200, level: 2 });
    expect(anchors(after.visibles).slice(0, 3)).toEqual([
      [0, 'The Trailhead'],
      [5, 'First Sip'],
      [10, 'Rocky Path'],
    ]);
    expect(after.anclaPendiente).toBeNull();
    // Generated nodes depend on their index alone.
    expect(walkedAt(after.visibles, 7)?.nombre).toBe(walkedAt(before.visibles, 7)?.nombre);
  });

  it('counts the anchors reached, the next node included when it is one', () => {
    expect(countAnchorsReached(story, inputs())).toBe(1);
    expect(countAnchorsReached(story, inputs({ pasos: stepsBefore({}, 10) }))).toBe(2);
    expect(countAnchorsReached(story, inputs({ ...FAR }))).toBe(10);
    expect(countAnchorsReached(story, inputs({ ...FAR, caminos: { '9': 'creek' } }))).toBe(13);
  });
});

describe('forks', () => {
  it('waits at the fork for a choice, offering its paths', () => {
    const r = all({ ...FAR });
    expect(r.recorridos).toBe(45);
    expect(anchors(r.visibles).map(([i]) => i)).toEqual([0, 5, 10, 15, 20, 25, 30, 35, 40, 45]);
    expect(r.siguiente).toMatchObject({ i: 45, nombre: 'The Rushing Creek', bifurcaEn: 9, faltan: [] });
    expect(r.siguiente?.opciones).toEqual([
      {
        id: 'creek',
        nombre: 'Wade the Creek',
        descripcion: 'Roll up your pants and splash across',
        icono: '🌊',
        arte: undefined,
      },
      {
        id: 'rocks',
        nombre: 'Hop the Stones',
        descripcion: 'Balance across the big rocks instead',
        icono: '🪨',
        arte: undefined,
      },
    ]);
  });

  it('walks the chosen path with nodes of its own, then comes back to the spine', () => {
    const creek = all({ ...FAR, caminos: { '9': 'creek' } }).visibles;
    const rocks = all({ ...FAR, caminos: { '9': 'rocks' } }).visibles;
    expect(walkedAt(creek, 50)).toMatchObject({ esAncla: true, nombre: 'Cold Feet, Warm Heart', caminoId: 'creek' });
    expect(walkedAt(rocks, 50)).toMatchObject({ esAncla: true, nombre: 'The Stone Hopper', caminoId: 'rocks' });
    expect(walkedAt(creek, 55)).toMatchObject({ esAncla: true, nombre: 'Steep Climb' });
    expect(walkedAt(creek, 55)?.caminoId).toBeUndefined();
    expect(walkedAt(creek, 60)).toMatchObject({ nombre: 'Campsite One', invitaAjustes: true });
    const names = (nodes: ViajeNodo[], from: number, to: number) =>
      nodes.filter((n) => n.i > from && n.i < to && !n.esAncla).map((n) => [n.nombre, n.caminoId]);
    expect(names(creek, 45, 55).every(([, path]) => path === 'creek')).toBe(true);
    expect(names(creek, 45, 55).map(([name]) => name)).not.toEqual(names(rocks, 45, 55).map(([name]) => name));
    expect(names(creek, 55, 100)).toEqual(names(rocks, 55, 100));
    expect(names(creek, 55, 100).every(([, path]) => path === undefined)).toBe(true);
  });

  it.each([
    ['a path the fork does not have', { '9': 'bridge' }],
    ['a choice that is not a text', { '9': 7 }],
    ['the choice of another fork', { '8': 'creek' }],
  ])('offers the paths again after %s', (_, caminos) => {
    const r = all({ ...FAR, caminos });
    expect(r.siguiente).toMatchObject({ i: 45, bifurcaEn: 9 });
    expect(r.siguiente?.opciones.map((o) => o.id)).toEqual(['creek', 'rocks']);
  });

  it('blocks a fork whose every path begins with an anchor that needs a missing object', () => {
    const closed = fixtureStory((s) => {
      const paths = (s.anclas as { bifurca?: { anclas: Record<string, unknown>[] }[] }[])[9].bifurca!;
      paths[0].anclas[0].requiere = ['map'];
      paths[1].anclas[0].requiere = ['map', 'clover'];
    });
    const past = walkViaje(closed, inputs({ level: 20, pasos: stepsBefore({ level: 20 }, 53, closed) }), Infinity);
    expect(walkedAt(past.visibles, 45)?.esAncla).toBe(false);
    expect(walkedAt(past.visibles, 50)?.esAncla).toBe(false);
    expect(past.anclaPendiente?.nombre).toBe('The Rushing Creek');
    expect(past.anclaPendiente?.faltan.map((o) => o.id)).toEqual(['map', 'clover']);
    const pasos = stepsBefore({ level: 20 }, 45, closed);
    const atFork = walkViaje(closed, inputs({ level: 20, pasos }));
    expect(atFork.siguiente).toMatchObject({ i: 45, opciones: [] });
    expect(atFork.siguiente?.faltan.map((o) => o.id)).toEqual(['map', 'clover']);
    expect(atFork.siguiente?.costoRelleno).toBeGreaterThan(0);
    // One open path keeps the fork open, offering both.
    const open = walkViaje(closed, inputs({ ...FAR, logros: ['map_streak'] }), Infinity);
    expect(open.siguiente).toMatchObject({ i: 45, faltan: [], bifurcaEn: 9 });
    expect(open.siguiente?.opciones.map((o) => o.id)).toEqual(['creek', 'rocks']);
  });

  it('waits at a fork on the first node for a choice, whatever that node requires', () => {
    const first = fixtureStory((s) => {
      const anclas = s.anclas as Record<string, unknown>[];
      anclas[0] = { ...anclas[9], requiere: ['boots'] };
    });
    const r = walkViaje(first, inputs({ pasos: 100 }));
    expect(r.recorridos).toBe(0);
    expect(r.siguiente).toMatchObject({ i: 0, esAncla: true, faltan: [], bifurcaEn: 0 });
    expect(r.siguiente?.opciones).toHaveLength(2);
    expect(walkViaje(first, inputs({ pasos: 100, caminos: { '0': 'rocks' } })).recorridos).toBeGreaterThan(1);
  });
});

describe('story data out of shape', () => {
  it('walks only the first anchor of a story without a generator', () => {
    const r = walkViaje(
      fixtureStory((s) => delete (s.textos as { en: Record<string, unknown> }).en.gen),
      inputs({ pasos: 1e6 }),
    );
    expect(r.recorridos).toBe(1);
    expect(r.siguiente).toBeNull();
  });

  it('names nodes with bare list names, and never throws, when lists are missing or not lists', () => {
    const odd = fixtureStory((s) => {
      const gen = (s.textos as { en: { gen: Record<string, unknown> } }).en.gen;
      gen.nombre = { patrones: ['{adj} {lugar', 42, '{}{{cosa}}'], listas: { adj: 'Sunny', cosa: [] } };
      gen.relato = { patrones: [null], listas: null };
      gen.arte = 'not a list';
    });
    const nodes = walkViaje(odd, inputs({ pasos: 200 }), Infinity).visibles.filter((n) => !n.esAncla);
    expect(nodes.length).toBeGreaterThan(5);
    expect(new Set(nodes.map((n) => n.nombre))).toEqual(new Set(['adj {lugar', '', '{}{cosa}']));
    expect(nodes.every((n) => n.relato === '' && n.arte === undefined)).toBe(true);
  });

  it('reads steps that are not a number as none', () => {
    expect(walkViaje(story, inputs({ pasos: NaN })).recorridos).toBe(1);
    expect(walkViaje(story, inputs({ pasos: -40 })).pasosEnNodo).toBe(0);
  });
});
