import { describe, expect, it } from 'vitest';
import { nextNode, node, objeto, walkOf } from '../scene/testing';
import { onlyPathChoice, type WalkResult } from '../scene/walk';
import { mapLayout, secondWalkCount, visibleCount, type MapDeps, type MapLayout } from './journey-map';

// A known stand-in for the journey's hash and generator: each key the map
// may ask for has its own draws, and any other key fails the test.
function known(draws: Record<string, number[]>, hasImage: MapDeps['hasImage'] = () => false): MapDeps {
  const keys = Object.keys(draws);
  return {
    hash: (text) => {
      const k = keys.indexOf(text);
      if (k < 0) throw new Error(`unexpected key ${text}`);
      return k;
    },
    rng: (seed) => {
      const list = draws[keys[seed]];
      let n = 0;
      return () => list[n++];
    },
    hasImage,
  };
}

describe('how many walked nodes the map shows', () => {
  it.each([
    [720, 3],
    [1100, 7],
    [905, 5],
    [500, 3],
    [2400, 7],
    [NaN, 3],
  ])('a window %s px high shows %s', (height, n) => {
    expect(visibleCount(height)).toBe(n);
  });

  const fork = nextNode(45, { esAncla: true, costo: 0, opciones: [{ id: 'creek', nombre: 'Creek' }], bifurcaEn: 9 });
  const pending: WalkResult = {
    ...walkOf([node(14)], nextNode(16)),
    anclaPendiente: { nombre: 'Muddy Crossing', faltan: [objeto('boots')] },
  };
  it.each([
    ['a pending anchor', pending, 5, false, 4],
    ['paths to choose', walkOf([node(44)], fork), 5, false, 4],
    ['at least one', walkOf([node(44)], fork), 1, false, 1],
    ['nothing to add', walkOf([node(12)], nextNode(13)), 5, false, null],
    ['the whole story', pending, 5, true, null],
  ])('walks again one shorter for %s', (_, result, count, showAll, expected) => {
    expect(secondWalkCount(result, count, showAll)).toBe(expected);
  });

  it('takes a single offered path without asking', () => {
    expect(onlyPathChoice(walkOf([node(44)], fork))).toEqual({ fork: '9', camino: 'creek' });
    const two = { ...fork, opciones: [...fork.opciones, { id: 'rocks', nombre: 'Rocks' }] };
    expect(onlyPathChoice(walkOf([node(44)], two))).toBeNull();
  });
});

describe('the map layout', () => {
  // Three walked nodes (the first an anchor) with five hidden before them,
  // and the next node at 4 of its 9 steps.
  const walk = walkOf([node(10), node(11), node(12)], nextNode(13, { costo: 9 }), 4, 5);
  const draws = {
    '1:montana:geo:10': [0.5, 0.5, 0.5], // flips to the right: 260 + 135
    '1:montana:geo:11': [0.9, 0, 1], // stays: 260 + 70 + 13
    '1:montana:geo:12': [0.1, 1, 0], // flips: 260 - 200 - 13, held at 80
    '1:montana:geo:13': [0.78, 0.2, 0.5], // 0.78 is not below 0.78: stays, 260 - 96
    '1:montana:bulge:10': [0.5],
    '1:montana:bulge:11': [1],
    '1:montana:bulge:12': [0],
  };
  const layout = mapLayout(
    walk,
    1,
    'montana',
    known(draws, (n) => n.i === 12),
  );

  it('places the nodes by their own draws, 92 apart when walked and 174 before the next', () => {
    expect(layout.nodes.map((n) => [n.node.i, n.x, n.y, n.lado])).toEqual([
      [10, 395, 48, 1],
      [11, 343, 140, 1],
      [12, 80, 232, -1],
      [13, 164, 406, -1],
    ]);
    expect([layout.width, layout.height]).toEqual([520, 471]);
  });

  it('draws each node by what it is, the last walked one ringed, names toward the centre line', () => {
    expect(layout.nodes.map((n) => [n.kind, n.radius, n.ring])).toEqual([
      ['ancla', 17, null],
      ['paso', 13, null],
      ['imagen', 0, 32],
      ['siguiente', 13, null],
    ]);
    expect(layout.nodes.map((n) => n.label)).toEqual([
      { x: 365, anchor: 'end', hidden: false },
      { x: 313, anchor: 'end', hidden: false },
      { x: 118, anchor: 'start', hidden: false }, // clear of the ring around its picture
      { x: 194, anchor: 'start', hidden: true },
    ]);
  });

  it('bulges each curve by the draw of its upper node, solid into walked nodes', () => {
    const last = layout.curves[2];
    expect(last).toEqual({
      from: { x: 80, y: 232 },
      c1: { x: 35, y: expect.closeTo(310.3, 9) },
      c2: { x: 209, y: expect.closeTo(327.7, 9) },
      to: { x: 164, y: 406 },
      walked: false,
    });
    expect(layout.curves.map((c) => c.walked)).toEqual([true, true, false]);
    expect(layout.curves[0].c1).toEqual({ x: 395, y: 48 + 0.45 * 92 });
  });

  it('puts one dot per step on the last curve, four of nine filled, with the walker on the fourth', () => {
    expect(layout.steps!.dots.map((d) => d.filled)).toEqual([
      true,
      true,
      true,
      true,
      false,
      false,
      false,
      false,
      false,
    ]);
    // The curve at 0.4, worked out by hand.
    expect(layout.steps!.dots[3]).toEqual({
      x: expect.closeTo(103.088, 6),
      y: expect.closeTo(304.5232, 6),
      filled: true,
    });
    expect(layout.walker).toEqual({ x: layout.steps!.dots[3].x, y: layout.steps!.dots[3].y });
    expect(layout.steps!.label).toEqual({
      x: expect.closeTo(174.463136, 6),
      y: expect.closeTo(336.4364704, 6),
      pasos: 4,
      total: 9,
      waiting: false,
    });
    expect(layout.stepsLeft).toBe(5);
  });

  it('leads into the fog above the first node, and below the last toward the centre line', () => {
    expect(layout.fogAbove).toEqual({ x: 395, y: 48, toward: -1 });
    expect(layout.branches).toEqual([{ side: 'dentro', mark: { x: 234, y: 450, kind: 'niebla' } }]);
  });

  it('for a blocked next anchor: steps of its filler, the missing object on the outer branch', () => {
    const boots = objeto('boots', { icono: '🥾' });
    const blocked = walkOf([node(14)], nextNode(15, { costo: 0, faltan: [boots], costoRelleno: 12 }), 3);
    const l = mapLayout(
      blocked,
      1,
      'montana',
      known({ '1:montana:geo:14': [0.5, 0.5, 0.5], '1:montana:geo:15': [0.9, 0.5, 0.5], '1:montana:bulge:14': [0.5] }),
    );
    expect(l.nodes.map((n) => [n.kind, n.radius])).toEqual([
      ['paso', 13],
      ['bloqueado', 17],
    ]);
    expect(l.steps!.dots).toHaveLength(12);
    expect(l.steps!.label).toMatchObject({ pasos: 3, total: 12, waiting: true });
    expect(l.branches).toEqual([
      { side: 'dentro', mark: { x: 325, y: 266, kind: 'niebla' } },
      { side: 'fuera', mark: { x: 465, y: 266, kind: 'objeto', objeto: boots } },
    ]);
    expect([l.fogAbove, l.stepsLeft]).toEqual([null, null]);
  });

  it('for paths to choose: fog on both branches, no steps, the walker at the last walked node', () => {
    const fork = nextNode(45, {
      esAncla: true,
      costo: 0,
      opciones: [
        { id: 'a', nombre: 'A' },
        { id: 'b', nombre: 'B' },
      ],
      bifurcaEn: 9,
    });
    const l = mapLayout(
      walkOf([node(44)], fork, 6),
      1,
      'montana',
      known({ '1:montana:geo:44': [0.5, 0.5, 0.5], '1:montana:geo:45': [0.5, 0.5, 0.5], '1:montana:bulge:44': [0.5] }),
    );
    expect(l.steps).toBeNull();
    expect(l.branches.map((b) => b.mark.kind)).toEqual(['niebla', 'niebla']);
    // Beside the node, away from the centre line: 395 + its ring, a gap and half the figure.
    expect(l.walker).toEqual({ x: 395 + 26 + 3 + 18, y: 48 + 18 });
  });

  it('with a single node and nothing next: the walker beside it, the drawing ending 65 below', () => {
    const l = mapLayout(walkOf([node(0)], null), 1, 'montana', known({ '1:montana:geo:0': [0.5, 0.5, 0.5] }));
    expect([l.height, l.curves, l.steps, l.walker, l.nodes[0].ring]).toEqual([113, [], null, { x: 442, y: 66 }, 24]);
  });

  // The figure is 36 wide and stands on its point; a node's drawing reaches
  // its ring, else its picture (52 wide) or its disc.
  const reach = (n: MapLayout['nodes'][number]) => Math.max(n.ring ?? 0, n.kind === 'imagen' ? 26 : n.radius);
  function overlaps(walker: { x: number; y: number }, n: MapLayout['nodes'][number]) {
    const dx = Math.max(walker.x - 18 - n.x, 0, n.x - (walker.x + 18));
    const dy = Math.max(walker.y - 36 - n.y, 0, n.y - walker.y);
    return Math.hypot(dx, dy) <= reach(n);
  }
  const geo = [0.5, 0.5, 0.5];
  it.each([
    ['on a picture, no step yet', true, 0],
    ['on a picture, one step of ten', true, 1],
    ['on a disc, no step yet', false, 0],
    ['on a disc, one step of ten', false, 1],
    ['on a picture, five steps of ten', true, 5],
  ])('keeps the walker off the node it left and every name clear of its node: %s', (_, pictured, pasos) => {
    const l = mapLayout(
      walkOf([node(0), node(1)], nextNode(2, { costo: 10 }), pasos),
      1,
      'jardin_zen',
      known(
        {
          '1:jardin_zen:geo:0': geo,
          '1:jardin_zen:geo:1': geo,
          '1:jardin_zen:geo:2': geo,
          '1:jardin_zen:bulge:0': [0.5],
          '1:jardin_zen:bulge:1': [0.5],
        },
        () => pictured,
      ),
    );
    const left = l.nodes[1];
    expect(left.ring).not.toBeNull();
    expect(overlaps(l.walker!, left), JSON.stringify(l.walker)).toBe(false);
    expect(l.walker!.x - 18).toBeGreaterThanOrEqual(0);
    expect(l.walker!.x + 18).toBeLessThanOrEqual(l.width);
    for (const n of l.nodes) expect(Math.abs(n.label.x - n.x), `node ${n.node.i}`).toBeGreaterThanOrEqual(reach(n) + 4);
  });
});
