import { describe, expect, it } from 'vitest';
import type { CondicionContexto } from './journey';
import { fixtureStory } from './journey/fixture';
import { artAddress } from './style-values';
import { cssUrl } from './svg-address';
import { climaLayerStyle, climaLayers, type ClimaDrawing } from './weather';

const story = fixtureStory();

const ctx = (fields: Partial<CondicionContexto> = {}): CondicionContexto => ({
  nivel: 1,
  anclasHechas: 2,
  objetosGanados: new Set(),
  logros: [],
  variables: {},
  oscuro: false,
  elecciones: {},
  ...fields,
});

const shown = (c: CondicionContexto, pick: string | null) => climaLayers(story, c, pick).map(([i, l]) => [i, l.id]);

describe('which weather layers show', () => {
  it.each([
    // Stars only in the dark, once an anchor is reached.
    [ctx({ oscuro: true }), null, [[0, 'estrellas_noche']]],
    [ctx(), null, []],
    // Of the two chance layers, only the day's pick.
    [ctx(), 'lluvia', [[1, 'lluvia']]],
    [
      ctx({ oscuro: true }),
      'niebla',
      [
        [0, 'estrellas_noche'],
        [2, 'niebla'],
      ],
    ],
    // Fog picked, but its second anchor no longer reached.
    [ctx({ anclasHechas: 1 }), 'niebla', []],
  ] as const)('%#: %o with pick %s', (c, pick, want) => {
    expect(shown(c, pick)).toEqual(want);
  });

  it('shows none for a story without weather', () => {
    expect(climaLayers(null, ctx(), 'lluvia')).toEqual([]);
  });
});

describe('how a weather layer is drawn', () => {
  const IMG = 'data:image/svg+xml,%3Csvg%2F%3E';
  const pack = { assets: { 'copo.png': 'data:image/png;base64,AAAA' }, local: true };
  const drawing = (fields: Partial<ClimaDrawing> = {}): ClimaDrawing => ({
    dark: false,
    pack,
    resolve: (ref) => artAddress(ref, pack),
    ...fields,
  });
  const style = (layer: Record<string, unknown>, d = drawing()) =>
    climaLayerStyle(3, { id: 'capa', tile: IMG, ...layer }, d);

  it('falls, half transparent, over 8 s with 220 px tiles by default', () => {
    expect(style({})).toEqual({
      key: '3:capa',
      frente: false,
      modo: 'cae',
      tinta: false,
      vars: {
        '--capa-imagen': `url("${IMG}")`,
        '--capa-opacidad': '0.5',
        '--capa-duracion': '8s',
        '--capa-tamano': '220px auto',
      },
    });
  });

  it.each([
    [{ tileDark: 'copo.png' }, false, IMG],
    [{ tileDark: 'copo.png' }, true, 'data:image/png;base64,AAAA'],
    [{ tileDark: '' }, true, IMG],
  ])('with %o in the dark %s draws %s', (layer, dark, image) => {
    expect(style(layer, drawing({ dark })).vars['--capa-imagen']).toBe(`url("${image}")`);
  });

  it.each([
    // A web address, another host, a file the story does not have: an invisible layer.
    [{ tile: 'https://example.com/snow.png' }],
    [{ tile: '//example.com/snow.png' }],
    [{ tile: 'falta.png' }],
  ])('draws no image for %o', (layer) => {
    expect(style(layer).vars['--capa-imagen']).toBeUndefined();
  });

  it('keeps a resolved address inside its quotes', () => {
    expect(cssUrl('data:image/svg+xml,<svg a="1">\\</svg>')).toBe('url("data:image/svg+xml,<svg a=%221%22>%5C</svg>")');
    const quoted = style({}, drawing({ resolve: () => 'data:image/svg+xml,<svg a="1")>' }));
    expect(quoted.vars['--capa-imagen']).toBe('url("data:image/svg+xml,<svg a=%221%22)>")');
  });

  it.each([
    [{ capa: 'frente', modo: 'brillo' }, { frente: true, modo: 'brillo' }, { '--capa-tamano': 'auto' }],
    [
      { modo: 'quieto', opacity: 0.9, duracion: 1.8 },
      { modo: null },
      { '--capa-opacidad': '0.9', '--capa-duracion': '1.8s' },
    ],
    [
      { opacity: '1', duracion: -2, w: 'x' },
      {},
      { '--capa-opacidad': '0.5', '--capa-duracion': '8s', '--capa-tamano': '220px auto' },
    ],
    [{ w: 120 }, {}, { '--capa-tamano': '120px auto' }],
    [{ modo: 'brillo', h: 40 }, {}, { '--capa-tamano': 'auto 40px' }],
    [{ posicion: 'abajo' }, {}, { '--capa-posicion': 'left bottom', '--capa-repeat': 'repeat-x' }],
    [
      { posicion: 'bottom', repeat: 'no-repeat' },
      {},
      { '--capa-posicion': 'left bottom', '--capa-repeat': 'no-repeat' },
    ],
    [
      { posicion: 'center top', repeat: 'repeat-y' },
      {},
      { '--capa-posicion': 'center top', '--capa-repeat': 'repeat-y' },
    ],
    [{ tinta: 'horario' }, { tinta: true }, {}],
    [{ tinta: true }, { tinta: true }, {}],
    [{ tinta: 'si' }, { tinta: false }, {}],
  ])('%o', (layer, fields, vars) => {
    const drawn = style(layer);
    expect(drawn).toMatchObject(fields);
    expect(drawn.vars).toMatchObject(vars);
  });

  it.each([
    [{ posicion: 'url(https://example.com/t.png)' }],
    [{ posicion: '0 0; background: red' }],
    [{ repeat: 'image-set("x.png" 1x)' }],
    [{ repeat: 'repeat\\3b' }],
  ])('refuses %o as a style value', (layer) => {
    const vars = style(layer).vars;
    expect(vars['--capa-posicion']).toBeUndefined();
    expect(vars['--capa-repeat']).toBeUndefined();
  });
});
