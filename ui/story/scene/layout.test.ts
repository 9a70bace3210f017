import { describe, expect, it } from 'vitest';
import { ANCLA_ARTE, BANDS, BANDS_NOCHE, HIKER, SCENE } from '../builtin/montana/art';
import type { SceneContext } from './context';
import { context, depsFor, HIKER_ROUTE, nextNode, TRAIL_SCENE, trailWalk, walkOf, node } from './testing';
import { pointAt, readObstacle, reachChanges } from './geometry';
import {
  composerColor,
  crossingFractions,
  drawOrder,
  NO_PICKS,
  needsFrameClock,
  nextContactMs,
  sceneClocks,
  sceneLayout,
  type DailyPicks,
  type SceneLayout,
} from './layout';

function layoutOf(
  ctx: SceneContext,
  escena: unknown = TRAIL_SCENE,
  frame = 0,
  picks: DailyPicks = NO_PICKS,
  ephemeral = new Map<number, number>(),
) {
  return sceneLayout(escena, { ctx, frame, picks, ephemeral }, depsFor(ctx));
}

const ids = (l: SceneLayout) => ({ pieces: l.pieces.map((p) => p.id), characters: l.characters.map((c) => c.id) });
const character = (l: SceneLayout, id: string) => l.characters.find((c) => c.id === id)!;
const piece = (l: SceneLayout, id: string) => l.pieces.find((p) => p.id === id)!;
const bands = (kind: string) => BANDS.map((_, i) => `bg_layer_${i}_${kind}`);
const { sendero, bosque } = HIKER;

// The trail at its third anchor, or on the generated node after it with
// `pasos` of the 10 steps toward the next node gathered.
const atAnchor = (fields = {}) => context(trailWalk(3, 'ancla', nextNode(11, { costo: 10 })), fields);
const walking = (pasos: number, anchors = 3, fields = {}) =>
  context(trailWalk(anchors, 'procedural', nextNode((anchors - 1) * 5 + 3, { costo: 10 }), pasos), fields);

describe('the trail scene', () => {
  it('at an anchor in the light scheme: the hiker stands still before the still bands', () => {
    const l = layoutOf(atAnchor());
    expect(ids(l)).toEqual({
      pieces: [...bands('idle'), 'bg_rocky_trail_idle', 'sol'],
      characters: ['hiker_dia_idle'],
    });
    expect(character(l, 'hiker_dia_idle')).toMatchObject({
      x: 420,
      y: 314,
      w: 106,
      h: 106,
      arte: sendero.idle,
      idle: false,
    });
    expect(piece(l, 'bg_layer_0_idle')).toMatchObject({ arte: BANDS[0], scroll: null });
  });

  it('on a generated node: the bands scroll and the hiker walks the route by the steps gathered', () => {
    const l = layoutOf(walking(0));
    expect(ids(l)).toEqual({
      pieces: [...bands('walk'), 'bg_rocky_trail_walk', 'sol'],
      characters: ['hiker_dia_walking'],
    });
    expect(piece(l, 'bg_layer_3_walk').scroll).toEqual({
      duracion: 20,
      second: { x: 1000, y: 0 },
      to: { x: -1000, y: 0 },
    });
    expect(character(l, 'hiker_dia_walking')).toMatchObject({ x: 40, y: 314, idle: false });
    // Halfway: halfway along the third of five segments.
    expect(character(layoutOf(walking(5)), 'hiker_dia_walking')).toMatchObject({ x: 550, y: 320 });
    expect(character(layoutOf(walking(10)), 'hiker_dia_walking')).toMatchObject({ x: 960, y: 317 });
  });

  it('while the next node waits for a path, the walking hiker stands idle where the story has got to', () => {
    const fork = nextNode(45, {
      esAncla: true,
      costo: 0,
      opciones: [
        { id: 'creek', nombre: 'Creek' },
        { id: 'rocks', nombre: 'Rocks' },
      ],
    });
    const ctx = context(trailWalk(9, 'procedural', fork, 4));
    const hiker = character(layoutOf(ctx, TRAIL_SCENE, 2), 'hiker_dia_walking');
    expect(hiker).toMatchObject({ arte: sendero.idle, idle: true, ...pointAt(HIKER_ROUTE, 0.5) });
  });

  it('in the dark scheme: no scrolling band, the hiker stands at anchors and sits by the fire between them', () => {
    const night = [...bands('noche_idle'), 'bg_rocky_trail_noche_idle', 'luna'];
    const anchor = layoutOf(atAnchor({ oscuro: true, hora: 23 }));
    expect(ids(anchor)).toEqual({ pieces: night, characters: ['hiker_idle_noche'] });
    expect(piece(anchor, 'bg_layer_0_noche_idle').arte).toBe(BANDS_NOCHE[0]);
    const between = layoutOf(walking(4, 3, { oscuro: true, hora: 23 }));
    expect(ids(between)).toEqual({
      pieces: [...night, 'fogata_halo', 'fogata'],
      characters: ['hiker_sentado_noche'],
    });
    expect(character(between, 'hiker_sentado_noche')).toMatchObject({ x: 500, y: 326, arte: sendero.sit });
    expect(between.pieces.every((p) => p.scroll === null)).toBe(true);
  });

  it('picks a per-scheme piece art for the scheme', () => {
    const start = (oscuro: boolean) => context(walkOf([node(0)], nextNode(1)), { oscuro });
    expect(piece(layoutOf(start(false)), 'cartel_inicio').arte).toBe(ANCLA_ARTE.signpost);
    expect(piece(layoutOf(start(true)), 'cartel_inicio').arte).toBe(ANCLA_ARTE.signpostDark);
  });

  it("shows a path's band only on that path", () => {
    const onPath = context(walkOf([node(0), node(46, { caminoId: 'creek' })], nextNode(47, { costo: 9 })));
    expect(ids(layoutOf(onPath)).pieces).toContain('bg_path_creek');
    expect(ids(layoutOf(onPath)).pieces).not.toContain('bg_path_rocks');
    expect(ids(layoutOf(walking(2))).pieces).not.toContain('bg_path_creek');
  });

  // The puddle at (600, 340) splashes while the hiker is within 80 of it.
  it.each([
    [4, false], // (450, 334): 150 away
    [5, true], // (550, 320): 54 away
    [6, true], // (650, 306): 60 away
    [8, false], // (850, 310): 252 away
  ])('the puddle with %s of 10 steps gathered splashes: %s', (pasos, splashes) => {
    const arte = piece(layoutOf(walking(pasos, 6)), 'mud_puddle_walk').arte;
    expect(arte).toBe(splashes ? SCENE.mudSplash : SCENE.mudPuddle);
  });
});

describe("a character's frame", () => {
  const frameAt = (
    frame: number,
    fields: Record<string, unknown> = {},
    variables: Record<string, string> = { apariencia_personaje: 'sendero' },
  ) => {
    const walker = TRAIL_SCENE.personajes.find((c) => c.id === 'hiker_dia_walking');
    const escena = { personajes: [{ ...walker, aparece: undefined, ...fields }] };
    return layoutOf(walking(2, 3, { variables }), escena, frame).characters[0].arte;
  };

  it.each([
    ['the first frame', 0, {}, sendero.walk[0]],
    ['the next frame at each tick', 1, {}, sendero.walk[1]],
    ['round again after the last', 3, {}, sendero.walk[0]],
    ['at half speed', 3, { velocidadAnim: 0.5 }, sendero.walk[1]],
    ['at double speed', 1, { velocidadAnim: 2 }, sendero.walk[2]],
    ['a single image', 5, { arte: 'still.svg' }, 'still.svg'],
  ])('%s', (_, frame, fields, expected) => {
    expect(frameAt(frame, fields)).toBe(expected);
  });

  it("follows the character's option, and the first option for one the story no longer has", () => {
    expect(frameAt(1, {}, { apariencia_personaje: 'bosque' })).toBe(bosque.walk[1]);
    expect(frameAt(1, {}, { apariencia_personaje: 'gone' })).toBe(sendero.walk[1]);
  });

  it('prefers a collision, then a reaction to the progress, then standing still', () => {
    const puddle = { id: 'pozo', arte: 'p.svg', obstaculoVivo: { ruta: [{ x: 40, y: 314 }], duracion: 2 } };
    const hiker = {
      ruta: [{ x: 40, y: 314 }],
      arte: ['walk.svg'],
      arteIdle: ['idle.svg'],
      reacciones: [{ desde: 0.1, hasta: 0.2, arte: ['cheer.svg'] }],
      reaccionColision: [{ piezaId: 'pozo', arte: ['splash.svg'] }],
    };
    const at = (ctx: SceneContext, piezas: unknown[] = []) =>
      layoutOf(ctx, { piezas, personajes: [hiker] }).characters[0].arte;
    const idle = context(walkOf([node(0), node(1)], nextNode(2, { opciones: [{ id: 'a', nombre: 'A' }] })));
    expect(at(idle, [puddle])).toBe('splash.svg');
    // Three anchors of twenty: a progress of 0.15.
    expect(at(context(trailWalk(3, 'ancla', null)))).toBe('cheer.svg');
    expect(at(idle)).toBe('idle.svg');
    expect(at(walking(2, 6))).toBe('walk.svg');
  });
});

describe('which pieces show and where', () => {
  it('keeps a chance piece only on its day, an ephemeral obstacle only while it shows, a sky piece only in its hours', () => {
    const escena = {
      piezas: [
        { id: 'flor', arte: 'f.svg', aparece: { por: 'azar', prob: 0.2 } },
        {
          id: 'nube',
          arte: 'n.svg',
          obstaculoVivo: {
            modo: 'efimero',
            ruta: [
              { x: 0, y: 0 },
              { x: 100, y: 0 },
            ],
            duracion: 5,
          },
        },
        { id: 'sol', arte: 's.svg', celestial: { horaDesde: 6, horaHasta: 18 } },
      ],
    };
    const ctx = walking(2, 3, { hora: 20 });
    expect(ids(layoutOf(ctx, escena)).pieces).toEqual([]);
    const shown = layoutOf(ctx, escena, 0, { ...NO_PICKS, pieza: 'flor' }, new Map([[1, 0.25]]));
    expect(shown.pieces.map((p) => [p.id, p.x, p.y])).toEqual([
      ['flor', 0, 0],
      ['nube', 25, 0],
    ]);
  });

  it("places a piece by the story's progress between its two marks", () => {
    const ruta = [
      { x: 0, y: 0 },
      { x: 100, y: 0 },
    ];
    const escena = {
      piezas: [
        { id: 'a', ruta, progresoDesde: 0.1, progresoHasta: 0.5 },
        { id: 'b', ruta, progresoDesde: 0.3, progresoHasta: 0.3 },
        { id: 'c', x: 7, y: 8 },
      ],
    };
    // Six anchors of twenty: 0.3, halfway from 0.1 to 0.5.
    const l = layoutOf(context(trailWalk(6, 'ancla', null)), escena);
    expect(l.pieces.map((p) => [p.id, Math.round(p.x * 1e9) / 1e9, p.y])).toEqual([
      ['a', 50, 0],
      ['b', 0, 0],
      ['c', 7, 8],
    ]);
  });

  it('splashes an obstacle for a character that reacts to it even while that character is not shown', () => {
    const escena = {
      piezas: [
        {
          id: 'pozo',
          arte: 'p.svg',
          obstaculoVivo: { ruta: [{ x: 10, y: 10 }], arteColision: { claro: ['s1.svg', 's2.svg'] } },
        },
      ],
      personajes: [
        {
          ruta: [{ x: 20, y: 20 }],
          arte: 'h.svg',
          reaccionColision: [{ piezaId: 'pozo', arte: 'x.svg' }],
          aparece: { por: 'modo', valor: 'oscuro' },
        },
      ],
    };
    const ctx = walking(2);
    expect(layoutOf(ctx, escena, 0).pieces[0].arte).toBe('s1.svg');
    expect(layoutOf(ctx, escena, 1).pieces[0].arte).toBe('s2.svg');
    expect(layoutOf(ctx, escena, 1).characters).toEqual([]);
  });

  it('reads a malformed scene without failing, with the default sizes', () => {
    const escena = {
      piezas: [null, 'x', { id: 3, x: '5', w: -1, arte: 7, z: 'top', scroll: { dx: 'a', duracion: 5 } }],
      personajes: [{ ruta: 'route', arte: { sendero: null } }, 4],
      eventos: 'none',
    };
    const l = layoutOf(walking(2), escena);
    expect(l.pieces).toEqual([
      { kind: 'pieza', index: 2, id: undefined, x: 0, y: 0, w: 52, h: 52, z: 0, arte: 7, scroll: null },
    ]);
    expect(l.characters).toEqual([
      { kind: 'personaje', index: 0, id: undefined, x: 0, y: 0, w: 44, h: 44, z: 0, arte: undefined, idle: false },
    ]);
    expect(layoutOf(walking(2), 'not a scene')).toEqual({ pieces: [], characters: [] });
  });
});

describe('the frame clock', () => {
  it.each([
    ['the walking hiker', walking(2), true],
    ['only the standing hiker', atAnchor(), false],
    ['the seated hiker at night', walking(2, 3, { oscuro: true }), false],
  ])('runs for %s', (_, ctx, expected) => {
    expect(needsFrameClock(TRAIL_SCENE, ctx, NO_PICKS, depsFor(ctx))).toBe(expected);
  });

  it.each([
    ['a looping obstacle', { modo: 'loop' }, true],
    ['an ephemeral obstacle with one collision image', { modo: 'efimero', arteColision: ['a.svg'] }, false],
    ['an ephemeral obstacle with two collision images', { modo: 'efimero', arteColision: ['a.svg', 'b.svg'] }, true],
  ])('runs for %s', (_, obstaculoVivo, expected) => {
    const ctx = walking(2);
    expect(needsFrameClock({ piezas: [{ obstaculoVivo }] }, ctx, NO_PICKS, depsFor(ctx))).toBe(expected);
  });

  it('runs for a reaction with several images, but not for characters that do not show', () => {
    const ctx = walking(2);
    const reacting = { arte: 'a.svg', reacciones: [{ desde: 0.9, hasta: 1, arte: ['b.svg', 'c.svg'] }] };
    expect(needsFrameClock({ personajes: [reacting] }, ctx, NO_PICKS, depsFor(ctx))).toBe(true);
    const hidden = { ...reacting, aparece: { por: 'modo', valor: 'oscuro' } };
    expect(needsFrameClock({ personajes: [hidden] }, ctx, NO_PICKS, depsFor(ctx))).toBe(false);
  });
});

describe('drawing order', () => {
  it('goes up by z, with pieces before characters before the event at equal z', () => {
    const escena = {
      piezas: [{ id: 'p-top', z: 8 }, { id: 'p-flat' }, { id: 'p-low', z: -1 }, { id: 'p-two', z: 2 }],
      personajes: [{ id: 'c-two', z: 2 }, { id: 'c-flat' }],
    };
    const order = drawOrder(layoutOf(walking(2), escena), { kind: 'evento', z: 2, id: 'e-two' });
    expect(order.map((d) => d.id)).toEqual(['p-low', 'p-flat', 'c-flat', 'p-two', 'c-two', 'e-two', 'p-top']);
  });
});

describe('the composer colour', () => {
  const ctx = walking(2);
  const holds = depsFor(ctx).holds;
  it('is the last entry that holds, with its fade', () => {
    const escena = {
      composerColor: [
        { color: '#111111', fade: '40%', aparece: { por: 'modo', valor: 'claro' } },
        { color: '#222222', aparece: { por: 'tipo_nodo', valor: 'procedural' } },
        { color: '#333333', aparece: { por: 'modo', valor: 'oscuro' } },
      ],
    };
    expect(composerColor(escena, holds)).toEqual({ color: '#222222', fade: null });
    expect(composerColor({ composerColor: [escena.composerColor[2]] }, holds)).toBeNull();
    expect(composerColor({ composerColor: 'red' }, holds)).toBeNull();
  });
});

describe('an obstacle crossing the scene now and then', () => {
  // A boulder rolls along the trail in 10 s; the walking hiker stands at
  // (450, 334) halfway to the next node and stumbles while it is within 80.
  const route = [
    { x: 0, y: 334 },
    { x: 1000, y: 334 },
  ];
  const escena = {
    piezas: [
      {
        id: 'roca',
        arte: 'roca.svg',
        obstaculoVivo: { modo: 'efimero', ruta: route, duracion: 10, tolerancia: 80, arteColision: ['tumbo.svg'] },
      },
    ],
    personajes: [
      {
        id: 'hiker',
        arte: ['walk.svg'],
        ruta: [
          { x: 450, y: 334 },
          { x: 450, y: 334 },
        ],
        reaccionColision: [{ piezaId: 'roca', arte: ['stumble.svg'] }],
      },
    ],
  };
  const obstacles = [{ index: 0, obstacle: readObstacle(escena.piezas[0])! }];
  const ctx = walking(5);
  const shown = new Map([[0, 1_000]]);
  const at = (now: number) => {
    const l = layoutOf(ctx, escena, 0, NO_PICKS, crossingFractions(obstacles, shown, now));
    return { roca: piece(l, 'roca').arte, hiker: character(l, 'hiker').arte };
  };

  it('meets a character where it stands now, with no frame clock running', () => {
    // 370 to 530 along the route: 3.7 to 5.3 s into the crossing.
    expect(reachChanges(route, { x: 450, y: 334 }, 80)).toEqual([0.37, 0.53]);
    expect(at(1_000)).toEqual({ roca: 'roca.svg', hiker: 'walk.svg' });
    expect(at(5_500)).toEqual({ roca: 'tumbo.svg', hiker: 'stumble.svg' });
    expect(at(6_400)).toEqual({ roca: 'roca.svg', hiker: 'walk.svg' });
  });

  it('says when to look again: just after it comes within reach, then just after it leaves', () => {
    const looks: number[] = [];
    for (let now = 1_000, wait = nextContactMs(escena, ctx, shown, now); wait !== null;) {
      now += wait;
      looks.push(now);
      wait = nextContactMs(escena, ctx, shown, now);
    }
    expect(looks).toHaveLength(2);
    expect(looks[0]).toBeGreaterThan(4_700);
    expect(looks[0]).toBeLessThan(4_703);
    expect(at(looks[0]).hiker).toBe('stumble.svg');
    expect(looks[1]).toBeGreaterThan(6_300);
    expect(looks[1]).toBeLessThan(6_303);
    expect(at(looks[1]).hiker).toBe('walk.svg');
    expect(nextContactMs(escena, ctx, new Map(), 1_000)).toBeNull();
  });
});

describe("the scene's clocks", () => {
  it.each([
    // visible, paused, animate, focus, needsFrames -> frames, moving, events
    [[true, false, true, false, true], { frames: true, moving: true, events: true }],
    // The ambient pause, or the animated background off: the bands rest, events still come.
    [[true, true, true, false, true], { frames: false, moving: false, events: true }],
    [[false, false, true, false, true], { frames: false, moving: false, events: false }],
    [[true, false, false, false, true], { frames: false, moving: false, events: false }],
    [[true, false, true, true, true], { frames: true, moving: true, events: false }],
    [[true, false, true, false, false], { frames: false, moving: true, events: true }],
  ] as const)('%j', ([visible, paused, animate, focus, needsFrames], want) => {
    expect(sceneClocks({ visible, paused, animate, focus, needsFrames })).toEqual(want);
  });
});
