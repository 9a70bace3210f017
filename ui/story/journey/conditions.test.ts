import { describe, expect, it } from 'vitest';
import { apareceHolds, type CondicionContexto } from './conditions';

const ctx = (fields: Partial<CondicionContexto> = {}): CondicionContexto => ({
  nivel: 3,
  anclasHechas: 4,
  objetosGanados: new Set(['compass']),
  logros: ['map_streak'],
  variables: { apariencia_personaje: 'bosque' },
  oscuro: false,
  elecciones: { '9': 'creek' },
  fecha: '06-15',
  hora: 14.5,
  ...fields,
});

describe('apareceHolds', () => {
  it.each([
    // condition, context changes, holds
    [{ por: 'nivel', n: 3 }, {}, true],
    [{ por: 'nivel', n: 4 }, {}, false],
    [{ por: 'nodo', n: 4 }, {}, true],
    [{ por: 'nodo', n: 2, hasta: 4 }, {}, true],
    [{ por: 'nodo', n: 2, hasta: 3 }, {}, false],
    [{ por: 'nodo', n: 5 }, {}, false],
    [{ por: 'objeto', id: 'compass' }, {}, true],
    [{ por: 'objeto', id: 'boots' }, {}, false],
    [{ por: 'logro', id: 'map_streak' }, {}, true],
    [{ por: 'logro', id: 'map' }, {}, false],
    [{ por: 'fecha', desde: '06-01', hasta: '06-15' }, {}, true],
    [{ por: 'fecha', desde: '06-16', hasta: '07-01' }, {}, false],
    [{ por: 'fecha', desde: '12-01', hasta: '01-31' }, { fecha: '01-05' }, true],
    [{ por: 'fecha', desde: '12-01', hasta: '01-31' }, { fecha: '12-31' }, true],
    [{ por: 'fecha', desde: '12-01', hasta: '01-31' }, {}, false],
    [{ por: 'variable', id: 'apariencia_personaje', valor: 'bosque' }, {}, true],
    [{ por: 'variable', id: 'apariencia_personaje', valor: 'cielo' }, {}, false],
    [{ por: 'modo', valor: 'claro' }, {}, true],
    [{ por: 'modo', valor: 'oscuro' }, {}, false],
    [{ por: 'modo', valor: 'oscuro' }, { oscuro: true }, true],
    [{ por: 'hora', desde: 6, hasta: 18 }, {}, true],
    [{ por: 'hora', desde: 18, hasta: 6 }, {}, false],
    [{ por: 'hora', desde: 18, hasta: 6 }, { hora: 23.75 }, true],
    [{ por: 'hora', desde: 18, hasta: 6 }, { hora: 6 }, true],
    [{ por: 'pasos', n: 0 }, {}, true],
    [{ por: 'pasos', n: 3 }, { pasosEnNodo: 3 }, true],
    [{ por: 'avance', desde: 0, hasta: 0.5 }, { avance: 0.5 }, true],
    [{ por: 'avance', desde: 0.6, hasta: 1 }, {}, false],
    [{ por: 'avance', desde: 0.8, hasta: 0.2 }, { avance: 0.9 }, false],
    [{ por: 'tipo_nodo', valor: 'ancla' }, { isAncla: true }, true],
    [{ por: 'tipo_nodo', valor: 'procedural' }, {}, true],
    [{ por: 'tipo_nodo', valor: 'procedural' }, { isAncla: true }, false],
    [{ por: 'camino', id: 'creek' }, {}, true],
    [{ por: 'camino', id: 'rocks' }, { caminoActual: 'rocks' }, true],
    [{ por: 'camino', id: 'rocks' }, {}, false],
  ])('%j with %j: %s', (condition, fields, holds) => {
    expect(apareceHolds(condition, ctx(fields), null, 'item')).toBe(holds);
  });

  it('needs every condition of a list, and holds for an absent or empty one', () => {
    expect(
      apareceHolds(
        [
          { por: 'nivel', n: 1 },
          { por: 'modo', valor: 'claro' },
        ],
        ctx(),
        null,
        'x',
      ),
    ).toBe(true);
    expect(
      apareceHolds(
        [
          { por: 'nivel', n: 1 },
          { por: 'modo', valor: 'oscuro' },
        ],
        ctx(),
        null,
        'x',
      ),
    ).toBe(false);
    expect(apareceHolds(undefined, ctx(), null, 'x')).toBe(true);
    expect(apareceHolds([], ctx(), null, 'x')).toBe(true);
  });

  it.each([
    ['an unknown kind', { por: 'luna', n: 1 }],
    ['a kind named after a prototype member', { por: 'constructor' }],
    ['a level that is a text', { por: 'nivel', n: '1' }],
    ['an upper bound that is a text', { por: 'nodo', n: 1, hasta: '9' }],
    ['an empty path id', { por: 'camino', id: '' }],
    ['a text', 'nivel'],
    ['a list holding a list', [[{ por: 'nivel', n: 1 }]]],
  ])('never holds for %s', (_, condition) => {
    expect(apareceHolds(condition, ctx(), null, 'x')).toBe(false);
  });

  it("holds an azar condition only for the day's pick, and only with its other conditions", () => {
    const lluvia = [
      { por: 'azar', prob: 0.4 },
      { por: 'nodo', n: 2 },
    ];
    expect(apareceHolds(lluvia, ctx(), 'lluvia', 'lluvia')).toBe(true);
    expect(apareceHolds(lluvia, ctx(), 'niebla', 'lluvia')).toBe(false);
    expect(apareceHolds(lluvia, ctx(), null, 'lluvia')).toBe(false);
    expect(apareceHolds(lluvia, ctx({ anclasHechas: 1 }), 'lluvia', 'lluvia')).toBe(false);
    expect(apareceHolds({ por: 'azar', prob: 1 }, ctx(), null, null)).toBe(false);
  });
});
