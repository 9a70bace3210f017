import { describe, expect, it } from 'vitest';
import { keyframesBlocks } from './keyframes';
import { compileTemaPack, isKeyframesOnly, packLanguages } from './pack';
import { piecedTexts, sourcePack, timed } from './testing';

const objeto = (id: string, otorga: unknown = { por: 'nivel', n: 1 }) => ({ id, otorga });
const climaItem = (fields: Record<string, unknown>) => ({
  id: 'lluvia',
  tile: 'gota.svg',
  aparece: { por: 'azar', prob: 0.5 },
  ...fields,
});

const error = (pack: unknown, lang = 'en') => {
  const r = compileTemaPack(pack, lang);
  return r.ok ? null : r.error;
};

const OTORGA_MSG = (id: string) =>
  `Objeto "${id}": otorga inválido (por nivel {n}, logro {id}, fecha {desde,hasta} o azar {prob} — "objeto"/"nodo" no aplican aquí).`;

describe('compileTemaPack refuses', () => {
  it.each<[string, unknown, string]>([
    ['formato as text', sourcePack({ formato: '1' }), 'Formato de tema no soportado (se esperaba formato: 1).'],
    ['a list for a pack', [sourcePack()], 'Formato de tema no soportado (se esperaba formato: 1).'],
    ['an id with a capital', sourcePack({ id: 'Prueba' }), 'El tema no tiene un id válido (a-z, 0-9, _ o -).'],
    ['an accented id', sourcePack({ id: 'montaña' }), 'El tema no tiene un id válido (a-z, 0-9, _ o -).'],
    ['a one-character id', sourcePack({ id: 'a' }), 'El tema no tiene un id válido (a-z, 0-9, _ o -).'],
    [
      'an accent of five digits',
      sourcePack({ colores: { acento: '#12345' } }),
      'El tema no define colores.acento (#rrggbb).',
    ],
    [
      'an accent without #',
      sourcePack({ colores: { acento: '123456' } }),
      'El tema no define colores.acento (#rrggbb).',
    ],
    [
      'a light default that is a colour name',
      sourcePack({ colores: { acento: '#336699', acentoDefaultClaro: 'red' } }),
      'colores.acentoDefaultClaro no es un color válido (#rrggbb).',
    ],
    [
      'a dark default of three digits',
      sourcePack({ colores: { acento: '#336699', acentoDefaultOscuro: '#abc' } }),
      'colores.acentoDefaultOscuro no es un color válido (#rrggbb).',
    ],
    [
      'English texts without a name while Spanish has one',
      sourcePack({ textos: { es: { nombre: 'Prueba' }, en: { vocabulario: {} } } }),
      'El tema no trae textos (al menos un idioma con nombre).',
    ],
    ['no texts', sourcePack({ textos: undefined }), 'El tema no trae textos (al menos un idioma con nombre).'],
    [
      'an object without id',
      sourcePack({ objetos: [objeto('ok'), { otorga: { por: 'nivel', n: 1 } }] }),
      'Objeto #2: id inválido.',
    ],
    ['a level of 0', sourcePack({ objetos: [objeto('piedra', { por: 'nivel', n: 0 })] }), OTORGA_MSG('piedra')],
    ['an empty otorga', sourcePack({ objetos: [objeto('piedra', [])] }), OTORGA_MSG('piedra')],
    ['a missing otorga', sourcePack({ objetos: [{ id: 'piedra' }] }), OTORGA_MSG('piedra')],
    [
      'a node condition in otorga',
      sourcePack({ objetos: [objeto('piedra', { por: 'nodo', n: 2 })] }),
      OTORGA_MSG('piedra'),
    ],
    [
      'the third anchor requiring an unknown object',
      sourcePack({ objetos: [objeto('piedra')], anclas: [{}, { requiere: ['piedra'] }, { requiere: ['farol'] }] }),
      'Ancla #3: requiere el objeto "farol", que no existe.',
    ],
    [
      'a fork path without a valid id',
      sourcePack({
        anclas: [
          {
            bifurca: [
              { id: 'bosque', anclas: [] },
              { id: 'X', anclas: [] },
            ],
          },
        ],
      }),
      'Ancla #1, camino #2: id inválido.',
    ],
    [
      'a path anchor requiring an unknown object',
      sourcePack({ anclas: [{}, { bifurca: [{ id: 'bosque', anclas: [{}, { requiere: ['farol'] }] }] }] }),
      'Ancla #2, camino "bosque" #2: requiere el objeto "farol", que no existe.',
    ],
    [
      'a fork path without anchors',
      sourcePack({ anclas: [{ bifurca: [{ id: 'bosque' }] }] }),
      'Ancla #1, camino "bosque": falta la lista anclas.',
    ],
    [
      'a generator without story patterns',
      sourcePack({
        textos: { en: { nombre: 'Prueba', gen: { nombre: { patrones: ['{x}'] }, relato: { patrones: [] } } } },
      }),
      'gen debe traer nombre.patrones y relato.patrones (o omitirse).',
    ],
    [
      'a selector after a keyframes block',
      sourcePack({ animaciones: '@keyframes a { from { opacity: 0 } } body { color: red }' }),
      'animaciones solo puede contener bloques @keyframes (nada de selectores).',
    ],
    [
      'a composer colour without colour',
      sourcePack({ escena: { composerColor: [{ aparece: { por: 'modo', valor: 'claro' } }] } }),
      'composerColor: falta color.',
    ],
    [
      'a composer colour with a wrong mode',
      sourcePack({ escena: { composerColor: [{ color: '#000', aparece: { por: 'modo', valor: 'gris' } }] } }),
      'composerColor "#000": aparece inválido.',
    ],
    ['a weather layer with a bad id', sourcePack({ clima: [climaItem({ id: 'L' })] }), 'Clima: id inválido.'],
    [
      'a weather layer without tile',
      sourcePack({ clima: [climaItem({ tile: undefined })] }),
      'Clima "lluvia": falta tile.',
    ],
    [
      'a weather layer without aparece',
      sourcePack({ clima: [climaItem({ aparece: undefined })] }),
      'Clima "lluvia": aparece inválido.',
    ],
    ['an achievement key with a capital', sourcePack({ logros: { Te_verde: {} } }), 'Logro "Te_verde": id inválido.'],
    ['a variable without id', sourcePack({ variables: [{ opciones: [{ id: 'a1' }] }] }), 'Variable: id inválido.'],
    [
      'a variable without options',
      sourcePack({ variables: [{ id: 'ropa', opciones: [] }] }),
      'Variable "ropa": necesita al menos una opción.',
    ],
    [
      'an option with a bad id',
      sourcePack({ variables: [{ id: 'ropa', opciones: [{ id: 'ok' }, { id: '' }] }] }),
      'Variable "ropa": opción con id inválido.',
    ],
    [
      'a variable given twice',
      sourcePack({
        variables: [
          { id: 'ropa', opciones: [{ id: 'a1' }] },
          { id: 'ropa', opciones: [{ id: 'b1' }] },
        ],
      }),
      'Variable "ropa": id repetido.',
    ],
    [
      'an option given twice',
      sourcePack({
        variables: [{ id: 'ropa', opciones: [{ id: 'ambar' }, { id: 'gris' }, { id: 'ambar', arte: 'otra.png' }] }],
      }),
      'Variable "ropa": opción repetida ("ambar").',
    ],
    ['objects that are no list', sourcePack({ objetos: { piedra: {} } }), 'objetos debe ser una lista.'],
  ])('%s', (_name, pack, message) => {
    expect(error(pack)).toBe(message);
  });

  it('stops at the first failure in its order', () => {
    expect(error(sourcePack({ id: 'X', colores: {}, textos: {} }))).toBe(
      'El tema no tiene un id válido (a-z, 0-9, _ o -).',
    );
  });
});

describe('compileTemaPack accepts', () => {
  it.each<[string, unknown]>([
    ['the smallest pack', sourcePack()],
    ['an id of every allowed kind of character, 32 long', sourcePack({ id: 'a-b_c0123456789abcdefghijklmnopq' })],
    ['a capital accent', sourcePack({ colores: { acento: '#ABCDEF', acentoDefaultClaro: '' } })],
    [
      'an otorga list of a level and a path',
      sourcePack({
        objetos: [
          objeto('piedra', [
            { por: 'nivel', n: 3 },
            { por: 'camino', id: 'bosque' },
          ]),
        ],
      }),
    ],
    [
      'two keyframes blocks',
      sourcePack({ animaciones: '@keyframes a { from { opacity: 0 } }\n@keyframes b { 50% { top: 1px } }' }),
    ],
    ['duplicate object ids', sourcePack({ objetos: [objeto('piedra'), objeto('piedra')] })],
    ['a rule object of any shape', sourcePack({ logros: { te_verde: { regla: 'anything' } } })],
    // What the checks leave alone passes unchanged; the engine decides what may be applied.
    ['a style value loading a web address', sourcePack({ css: { fondo: 'url(https://example.com/x.png)' } })],
    ['an IE expression', sourcePack({ css: { texto: 'expression(alert(1))' } })],
    ['a style value closing a style element', sourcePack({ cssDark: { borde: '</style><script>alert(1)</script>' } })],
    [
      'markup in texts',
      sourcePack({ textos: { en: { nombre: '<img src=x onerror=alert(1)>', vocabulario: { vuro: '<b>x</b>' } } } }),
    ],
  ])('%s', (_name, pack) => {
    expect(error(pack)).toBeNull();
  });

  it('keeps markup in texts as plain text', () => {
    const r = compileTemaPack(sourcePack({ textos: { en: { nombre: '<b>Río</b>' } } }), 'en');
    expect(r.ok && r.pack.nombre).toBe('<b>Río</b>');
  });

  it('checks only the chosen language\u2019s generator', () => {
    const pack = sourcePack({ textos: { en: { nombre: 'A', gen: {} }, es: { nombre: 'B' } } });
    expect(error(pack, 'es')).toBeNull();
    expect(error(pack, 'en')).toBe('gen debe traer nombre.patrones y relato.patrones (o omitirse).');
  });
});

describe('isKeyframesOnly', () => {
  it.each<[string, boolean]>([
    ['', true],
    ['  \n', false],
    ['  @keyframes _x-1 { 0% { left: 0 } 100% { left: 9px } }  ', true],
    ['@keyframes a { from { x: 1 } } .b { c: d }', false],
    ['@media print { a { b: c } }', false],
    ['@keyframes a { from { x: { y } } }', false],
    ['@keyframes 1a { }', false],
  ])('%j is %s', (text, expected) => {
    expect(isKeyframesOnly(text)).toBe(expected);
  });

  // The patterns the rule and its blocks were first written as; the scanner
  // must read every text as they do.
  const RULE = /^(\s*@keyframes\s+[a-zA-Z_-][\w-]*\s*\{(?:[^{}]|\{[^{}]*\})*\}\s*)*$/;
  const BLOCK = /@keyframes\s+[a-zA-Z_-][\w-]*\s*\{(?:[^{}]|\{[^{}]*\})*\}/g;

  it('reads every short text as the rule does', () => {
    const pieces = [
      '@keyframes',
      '@keyframes a',
      '@keyframes -b_2',
      ' ',
      '  ',
      '\n',
      '\u00a0',
      'a',
      '9',
      '{',
      '}',
      '{ x: 1 }',
      '@media',
      '.c',
    ];
    let accepted = 0;
    for (const text of piecedTexts(pieces, 5_000, 8)) {
      const blocks = keyframesBlocks(text);
      expect(blocks !== null, JSON.stringify(text)).toBe(RULE.test(text));
      if (blocks) {
        accepted++;
        expect(blocks).toEqual(text.match(BLOCK) ?? []);
      }
    }
    expect(accepted).toBeGreaterThan(250);
  });

  it.each<[string, string]>([
    ['blocks joined by two blanks with a stray word', Array(18).fill('@keyframes a{}').join('  ') + ' x'],
    [
      'formatted blocks with a stray rule',
      Array(400).fill('@keyframes glow {\n  from { opacity: 0 }\n  to { opacity: 1 }\n}').join('\n\n') +
        '\n.x { color: red }',
    ],
  ])('refuses %s at once', (_name, text) => {
    const ms = timed(() => expect(compileTemaPack(sourcePack({ animaciones: text }), 'en').ok).toBe(false));
    expect(ms).toBeLessThan(250);
  });
});

describe('the compiled pack', () => {
  const fixture = {
    formato: 1,
    id: 'sendero',
    esquema: 'night',
    colores: { acento: '#2f9e44', acentoText: '#fff' },
    css: { suave: '#eef7ec' },
    paletaHorarios: ['#3b5bdb', 'red', { color: '#a6337a', css: { primario: '#111111' } }, { color: 'blue' }],
    objetos: [
      { id: 'brujula', icono: '🧭', otorga: { por: 'nivel', n: 2 } },
      { id: 'mapa', arte: 'mapa.svg', otorga: [{ por: 'logro', id: 'x' }] },
    ],
    anclas: [
      { requiere: ['brujula'], arte: 'cima.svg' },
      { bifurca: [{ id: 'bosque', icono: '🌲', anclas: [{ requiere: ['mapa'] }, {}] }], invitaAjustes: true },
      {},
      {},
    ],
    logros: { cima: { icon: '⛰️', grupo: 'nivel', regla: { tipo: 'tareas_hoy', tareas: 3 } }, sin_nombre: {} },
    variables: [{ id: 'ropa', opciones: [{ id: 'roja', arte: 'roja.svg' }, { id: 'azul' }] }],
    textos: {
      en: { nombre: 'Trail', anclas: [{ nombre: 'Summit' }, { nombre: 'Fork' }, { nombre: 'Lake', relato: 'Calm.' }] },
      es: {
        nombre: 'Sendero',
        vocabulario: { vuro: 'Ruta' },
        objetos: { brujula: 'Brújula' },
        desbloqueos: { mapa: { lugar: ['Valle'] } },
        anclas: [
          { nombre: 'Cumbre', relato: 'Arriba.' },
          { bifurca: [{ nombre: 'Bosque', descripcion: 'Sombra', anclas: [{ nombre: 'Claro' }] }] },
        ],
        logros: { cima: 'La cima' },
        variables: { ropa: { nombre: 'Ropa', desc: 'Lo que lleva', opciones: { roja: 'Roja' } } },
      },
    },
  };

  it('takes the requested language and falls back as it should', () => {
    const r = compileTemaPack(fixture, 'es');
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    const p = r.pack;
    expect(p).toMatchObject({
      id: 'sendero',
      nombre: 'Sendero',
      esquema: 'auto',
      idiomaTextos: 'es',
      vocabulario: { vuro: 'Ruta' },
      colores: { acento: '#2f9e44', acentoText: '#fff' },
      css: { suave: '#eef7ec' },
    });
    expect(p.paletaHorarios).toEqual([
      '#3b5bdb',
      { color: '#a6337a', css: { primario: '#111111' }, cssDark: undefined },
    ]);
    expect(p.objetos).toEqual([
      {
        id: 'brujula',
        icono: '🧭',
        arte: undefined,
        arteIso: undefined,
        nombre: 'Brújula',
        otorga: { por: 'nivel', n: 2 },
        desbloquea: undefined,
      },
      {
        id: 'mapa',
        icono: undefined,
        arte: 'mapa.svg',
        arteIso: undefined,
        nombre: 'mapa',
        otorga: [{ por: 'logro', id: 'x' }],
        desbloquea: { lugar: ['Valle'] },
      },
    ]);
    expect(p.viaje.map((a) => [a.nodo, a.nombre, a.relato, a.requiere])).toEqual([
      [0, 'Cumbre', 'Arriba.', ['brujula']],
      [1, 'Fork', '', []],
      [2, 'Lake', '', []],
      [3, 'Capítulo 4', '', []],
    ]);
    expect(p.viaje[1].invitaAjustes).toBe(true);
    expect(p.viaje[1].bifurca).toEqual([
      {
        id: 'bosque',
        nombre: 'Bosque',
        descripcion: 'Sombra',
        icono: '🌲',
        arte: undefined,
        desbloquea: undefined,
        anclas: [
          { nodo: 0, requiere: ['mapa'], arte: undefined, nombre: 'Claro', relato: '', desbloquea: undefined },
          { nodo: 1, requiere: [], arte: undefined, nombre: 'Capítulo 2', relato: '', desbloquea: undefined },
        ],
      },
    ]);
    expect(p.logros).toEqual({
      cima: { icon: '⛰️', label: 'La cima', grupo: 'nivel', regla: { tipo: 'tareas_hoy', tareas: 3 } },
      sin_nombre: { icon: undefined, label: 'sin_nombre', grupo: undefined, regla: undefined },
    });
    expect(p.variables).toEqual([
      {
        id: 'ropa',
        nombre: 'Ropa',
        desc: 'Lo que lleva',
        opciones: [
          { id: 'roja', nombre: 'Roja', arte: 'roja.svg' },
          { id: 'azul', nombre: 'azul', arte: undefined },
        ],
      },
    ]);
  });

  it.each([
    ['ja', 'en', 'Trail'],
    ['fr', 'en', 'Trail'],
  ])('for %s takes the %s texts', (lang, idioma, nombre) => {
    const r = compileTemaPack(fixture, lang);
    expect(r.ok && [r.pack.idiomaTextos, r.pack.nombre, r.pack.vocabulario]).toEqual([idioma, nombre, {}]);
  });

  it('takes the only language there is, whatever is asked', () => {
    const r = compileTemaPack(sourcePack({ textos: { es: { nombre: 'Sólo' } } }), 'ja');
    expect(r.ok && [r.pack.idiomaTextos, r.pack.nombre]).toEqual(['es', 'Sólo']);
    expect(packLanguages(fixture)).toEqual(['en', 'es']);
  });

  it('keeps ids that look like object internals as plain members', () => {
    const r = compileTemaPack(sourcePack({ logros: { __proto__x: {}, constructor: {} } }), 'en');
    expect(r.ok && Object.keys(r.pack.logros)).toEqual(['__proto__x', 'constructor']);
    const proto = compileTemaPack(
      JSON.parse(
        '{"formato":1,"id":"prueba","colores":{"acento":"#336699"},"textos":{"en":{"nombre":"P"}},"logros":{"__proto__":{"icon":"x"}}}',
      ),
      'en',
    );
    expect(proto.ok && Object.getPrototypeOf(proto.pack.logros)).toBe(Object.prototype);
    expect(proto.ok && proto.pack.logros['__proto__']).toMatchObject({ icon: 'x', label: '__proto__' });
  });
});
