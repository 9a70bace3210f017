import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RecordingHost } from './testing';

const hosts = vi.hoisted(() => ({
  current: null as unknown as { invoke: (n: string, a?: Record<string, unknown>) => Promise<unknown> },
}));
vi.mock('$base/invoke', async (original) => ({
  ...(await original<object>()),
  invoke: (name: string, args?: Record<string, unknown>) => hosts.current.invoke(name, args),
}));

import { interfaceClock, tickClock } from '$base/clock.svelte';
import { gamificationState } from './gamification.svelte';
import { fixtureStory } from './journey/fixture';
import {
  climaContext,
  climaPickFor,
  defaultWalk,
  earnedObjects,
  journeyKnown,
  pickClimaAzar,
  walkedCount,
} from './journey-state.svelte';
import { loadTemaVars, temaVars, viajeSeed, viajeState } from './progress.svelte';
import type { GamificationState } from './records';
import { temaState } from './tema-state.svelte';
import { climaLayers } from './weather';

const story = fixtureStory();
let host: RecordingHost;

const state = (level: number, logros: string[] = []) =>
  ({ xp: 0, level, logros, streak: 1 }) as unknown as GamificationState;

beforeEach(async () => {
  host = new RecordingHost();
  hosts.current = host;
  temaState.id = story.id;
  temaState.actual = story;
  temaState.oscuro = false;
  gamificationState.state = state(1);
  viajeSeed.seed = 1;
  Object.assign(viajeState, { pasos: 0, caminos: {}, nivelBase: 1, loaded: true });
  temaVars.valores = {};
  temaVars.leidas = {};
  await loadTemaVars(story);
});

describe('the journey on the page', () => {
  it.each([
    ['the state', () => (gamificationState.state = null)],
    ['the story', () => (temaState.actual = null)],
    ['the seed', () => (viajeSeed.seed = 0)],
  ])('has no walk without %s', (_what, missing) => {
    missing();
    expect(defaultWalk()).toBeNull();
    expect(walkedCount()).toBeNull();
  });

  it('counts walked nodes only once the story\u2019s progress is read', () => {
    viajeState.pasos = 20;
    expect(walkedCount()).toEqual({ story: 'montana', count: 3 });
    viajeState.loaded = false;
    expect(walkedCount()).toBeNull();
  });

  it('earns objects by the story level, counted from the level the story started at', () => {
    gamificationState.state = state(5, ['map_streak']);
    viajeState.nivelBase = 4;
    expect(earnedObjects().map((o) => o.id)).toEqual(['canteen', 'compass', 'map']);
  });
});

describe('the weather context', () => {
  it('stands on an anchor, at level 1, with nothing earned, while nothing is known', () => {
    gamificationState.state = null;
    expect(climaContext(defaultWalk())).toMatchObject({
      nivel: 1,
      anclasHechas: 0,
      objetosGanados: new Set(),
      logros: [],
      isAncla: true,
      caminoActual: null,
    });
  });

  const LEVEL_4 = ['canteen', 'compass', 'boots'];
  it.each([
    // Only the first anchor walked, the next node beside it.
    [{ pasos: 0 }, { anclasHechas: 1, isAncla: true, caminoActual: null }, LEVEL_4],
    [{ pasos: 20 }, { anclasHechas: 1, isAncla: false, caminoActual: null }, LEVEL_4],
    // Through the fork onto the creek path, whose stone the choice earns.
    [
      { pasos: 560, caminos: { 9: 'creek' } },
      { anclasHechas: 10, isAncla: false, caminoActual: 'creek' },
      [...LEVEL_4, 'river_stone'],
    ],
  ])('%o', (progress, want, earned) => {
    gamificationState.state = state(4);
    Object.assign(viajeState, progress);
    const ctx = climaContext(defaultWalk());
    expect(ctx).toMatchObject({ nivel: 4, ...want });
    expect(ctx.objetosGanados).toEqual(new Set(earned));
  });
});

describe("the day's weather pick", () => {
  const ctx = () => climaContext(defaultWalk());

  it('is kept for its story only', async () => {
    host.settings.set('aparece_azar_fecha_clima_montana', new Date().toLocaleString('sv').slice(0, 10));
    host.settings.set('aparece_azar_id_clima_montana', 'niebla');
    await pickClimaAzar(story, ctx());
    expect(climaPickFor(story)).toBe('niebla');
    expect(climaPickFor({ ...story, id: 'otra' })).toBeNull();
  });

  it('shows no chance layer and writes nothing when the pick cannot be read', async () => {
    await pickClimaAzar(story, ctx());
    host.failingKeys.set('aparece_azar_fecha_clima_montana', { read: true });
    host.calls = [];
    await pickClimaAzar(story, ctx());
    expect(climaPickFor(story)).toBeNull();
    expect(host.writes()).toEqual([]);
  });
});

describe('the journey as it stands', () => {
  // A chance weather layer for the hiker's forest look only.
  const forest = fixtureStory((s) => {
    s.id = 'bosque_prueba';
    s.clima = [
      {
        id: 'hojas',
        tile: 'hojas.svg',
        aparece: [
          { por: 'azar', prob: 1 },
          { por: 'variable', id: 'apariencia_personaje', valor: 'bosque' },
        ],
      },
    ];
  });

  it("waits for the story's variable choices, so the day's pick sees the stored one", async () => {
    host.settings.set('tema_var_bosque_prueba_apariencia_personaje', 'bosque');
    temaState.id = forest.id;
    temaState.actual = forest;
    // Progress read, the variables not yet: the first option would show.
    expect(climaContext(defaultWalk()).variables).toEqual({ apariencia_personaje: 'sendero' });
    expect(journeyKnown()).toBe(false);
    const reading = loadTemaVars(forest);
    expect(journeyKnown()).toBe(false);
    await reading;
    expect(journeyKnown()).toBe(true);
    await pickClimaAzar(forest, climaContext(defaultWalk()));
    expect(climaPickFor(forest)).toBe('hojas');
    expect(host.settings.get('aparece_azar_id_clima_bosque_prueba')).toBe('hojas');
  });

  it('is known at once for a story whose variables the user chose on this page, or that has none', () => {
    temaState.id = forest.id;
    temaState.actual = forest;
    temaVars.valores['tema_var_bosque_prueba_apariencia_personaje'] = 'cielo';
    expect(journeyKnown()).toBe(true);
    const plain = fixtureStory((s) => {
      s.id = 'sin_variables';
      delete s.variables;
    });
    temaState.id = plain.id;
    temaState.actual = plain;
    expect(journeyKnown()).toBe(true);
  });
});

describe('the weather layers and the clock', () => {
  afterEach(() => {
    vi.useRealTimers();
    tickClock(new Date());
  });

  it('tests hour and date conditions at the interface clock, not at the moment of asking', () => {
    const night = fixtureStory((s) => {
      s.clima = [
        {
          id: 'noche',
          tile: 'luna.svg',
          aparece: [
            { por: 'hora', desde: 20, hasta: 6 },
            { por: 'fecha', desde: '10-01', hasta: '10-31' },
          ],
        },
      ];
    });
    const shown = () => climaLayers(night, climaContext(defaultWalk(), interfaceClock), null).map(([, l]) => l.id);
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 9, 14, 12, 0));
    tickClock(new Date(2025, 9, 14, 19, 59));
    expect(shown()).toEqual([]);
    tickClock(new Date(2025, 9, 14, 20, 0));
    expect(shown()).toEqual(['noche']);
    tickClock(new Date(2025, 10, 1, 21, 0));
    expect(shown()).toEqual([]);
    // The day's pick takes the moment as it is.
    expect(climaContext(defaultWalk())).not.toHaveProperty('hora');
  });
});
