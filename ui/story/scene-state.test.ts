import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RecordingHost } from './testing';

const hosts = vi.hoisted(() => ({
  current: null as unknown as { invoke: (n: string, a?: Record<string, unknown>) => Promise<unknown> },
}));
vi.mock('$base/invoke', async (original) => ({
  ...(await original<object>()),
  invoke: (name: string, args?: Record<string, unknown>) => hosts.current.invoke(name, args),
}));

import { pickVariant } from './art';
import { tickClock } from '$base/clock.svelte';
import { gamificationState } from './gamification.svelte';
import { apareceHolds } from './journey';
import { fixtureStory } from './journey/fixture';
import { loadTemaVars, temaVars, viajeSeed, viajeState } from './progress.svelte';
import type { GamificationState } from './records';
import { NO_PICKS, sceneLayout } from './scene';
import { askScenePicks, sceneContextAt, sceneJourney } from './scene-state.svelte';
import { temaState } from './tema-state.svelte';

const byDay = { por: 'hora', desde: 6, hasta: 18 };
const byNight = { por: 'hora', desde: 20, hasta: 6 };
const story = fixtureStory((s) => {
  s.escena = {
    ancho: 1000,
    alto: 400,
    piezas: [
      // Night-only, first in the list: at noon it is passed over.
      { id: 'luciernagas', arte: 'l.svg', aparece: [{ por: 'azar', prob: 1 }, byNight] },
      { id: 'mariposas', arte: 'm.svg', aparece: [{ por: 'azar', prob: 1 }, byDay] },
      { id: 'farol', arte: 'f.svg', aparece: [byNight] },
      { id: 'otono', arte: 'o.svg', aparece: [{ por: 'fecha', desde: '09-01', hasta: '11-30' }] },
    ],
  };
});

beforeEach(async () => {
  const host = new RecordingHost();
  hosts.current = host;
  temaState.id = story.id;
  temaState.actual = story;
  temaState.oscuro = false;
  gamificationState.state = { xp: 0, level: 1, logros: [], streak: 1 } as unknown as GamificationState;
  viajeSeed.seed = 1;
  Object.assign(viajeState, { pasos: 0, caminos: {}, nivelBase: 1, loaded: true });
  temaVars.valores = {};
  temaVars.leidas = {};
  await loadTemaVars(story);
  vi.useFakeTimers({ toFake: ['Date'] });
});

afterEach(() => {
  vi.useRealTimers();
  tickClock(new Date());
});

const at = (d: Date) => {
  vi.setSystemTime(d);
  tickClock(d);
};

describe('the scene and the clock', () => {
  it("asks the day's picks at the hour it is, not at midnight", async () => {
    at(new Date(2025, 5, 3, 12, 0));
    const picks = await askScenePicks(story, sceneJourney());
    expect(picks).toEqual({ pieza: 'mariposas', personaje: null, evento: null });
  });

  it('shows the pieces of the hour and the date of the interface clock', () => {
    const shown = () => {
      const ctx = sceneContextAt(sceneJourney());
      const holds = (aparece: unknown, pick: string | null, id: unknown) => apareceHolds(aparece, ctx, pick, id);
      const moment = { ctx, frame: 0, picks: NO_PICKS, ephemeral: new Map() };
      return sceneLayout(story.escena, moment, { holds, pickVariant }).pieces.map((p) => p.id);
    };
    // The moment says noon in August; the interface clock is what counts.
    vi.setSystemTime(new Date(2025, 7, 3, 12, 0));
    tickClock(new Date(2025, 8, 3, 19, 59));
    expect(shown()).toEqual(['otono']);
    tickClock(new Date(2025, 8, 3, 20, 0));
    expect(shown()).toEqual(['farol', 'otono']);
  });
});
