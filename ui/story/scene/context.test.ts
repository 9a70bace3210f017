import { describe, expect, it } from 'vitest';
import { context, nextNode, node, objeto, trailWalk, walkOf } from './testing';

describe('where the scene stands on the journey', () => {
  it('without a walk, stands at the start with nothing earned', () => {
    const ctx = context(null, { objetosGanados: new Set(['canteen']), logros: ['racha_3'], nivel: 3 });
    expect(ctx).toMatchObject({
      nivel: 3,
      anclasHechas: 0,
      progreso: 0,
      isAncla: true,
      avance: 0,
      pasosEnNodo: 0,
      caminoActual: null,
      logros: [],
      hasTarget: false,
      waitsForPath: false,
    });
    expect(ctx.objetosGanados.size).toBe(0);
  });

  const blocked = nextNode(30, { esAncla: true, costo: 0, faltan: [objeto('boots')], costoRelleno: 12 });
  const fork = nextNode(45, { esAncla: true, costo: 0, opciones: [{ id: 'creek', nombre: 'Creek' }], bifurcaEn: 9 });

  it.each([
    [
      'at an anchor, steps toward a generated node',
      trailWalk(6, 'ancla', nextNode(26, { costo: 9 }), 3),
      { isAncla: true, avance: 3 / 9, anclasHechas: 6, progreso: 0.3, hasTarget: true },
    ],
    [
      'on a generated node, with no steps yet',
      trailWalk(6, 'procedural', nextNode(28, { costo: 10 }), 0),
      { isAncla: false, avance: 0, hasTarget: true },
    ],
    ['more steps than the cost, clamped', trailWalk(6, 'procedural', nextNode(28, { costo: 10 }), 25), { avance: 1 }],
    [
      'a blocked next anchor, by its filler',
      trailWalk(6, 'procedural', blocked, 3),
      { avance: 0.25, hasTarget: true, anclasHechas: 7 },
    ],
    [
      'a blocked anchor with no filler',
      trailWalk(6, 'procedural', { ...blocked, costoRelleno: undefined }, 3),
      { avance: 0, hasTarget: false },
    ],
    [
      'a fork waiting for a path',
      trailWalk(9, 'procedural', fork, 4),
      { avance: 0, hasTarget: false, waitsForPath: true, anclasHechas: 10, progreso: 0.5 },
    ],
    ["past the story's anchors", trailWalk(22, 'ancla', null), { progreso: 1, isAncla: true, hasTarget: false }],
    ['a fork at the very start', walkOf([], fork), { isAncla: true, anclasHechas: 1 }],
  ])('%s', (_, walk, expected) => {
    expect(context(walk)).toMatchObject(expected);
  });

  it('names the path of the last walked node', () => {
    const walk = walkOf([node(0), node(46, { caminoId: 'creek' })], nextNode(47));
    expect(context(walk).caminoActual).toBe('creek');
    expect(context(walkOf([node(0), node(46, { caminoId: 'creek' })], null)).caminoActual).toBe('creek');
  });

  it('has no progress for a story without anchors', () => {
    expect(context(trailWalk(1, 'procedural', nextNode(3)), { spineAnchors: 0 }).progreso).toBe(0);
  });
});
