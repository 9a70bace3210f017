import { beforeEach, describe, expect, it, vi } from 'vitest';
import { RecordingHost, compiledPack, settle } from './testing';

const hosts = vi.hoisted(() => ({
  current: null as unknown as { invoke: (n: string, a?: Record<string, unknown>) => Promise<unknown> },
}));
vi.mock('$base/invoke', async (original) => ({
  ...(await original<object>()),
  invoke: (name: string, args?: Record<string, unknown>) => hosts.current.invoke(name, args),
}));

import {
  addViajePasos,
  getTemaVar,
  loadContadoresBase,
  loadStoryBases,
  loadTemaVars,
  loadViajeCaminos,
  loadViajePasos,
  loadViajeSeed,
  setTemaVar,
  setViajeCamino,
  startProgressLoaders,
  storyCounter,
  storyLevel,
  StoryProgress,
  temaVarValues,
} from './progress.svelte';
import { TemaStateRecord } from './tema-state.svelte';

let host: RecordingHost;
let gam: Record<string, unknown>;
// A fresh progress for each case, over an active-story record of its own.
let state: TemaStateRecord;
let p: StoryProgress;

beforeEach(() => {
  host = new RecordingHost();
  gam = { xp: 37, level: 7, logros: ['racha_3'], c_task: 12, c_session: 3, c_mision: 40, best_streak: 5 };
  host.answers.set('get_gamification', () => gam);
  hosts.current = host;
  state = new TemaStateRecord();
  state.id = 'alba';
  p = new StoryProgress(state);
});

describe('journey steps', () => {
  it('lets the first story inherit the experience earned so far, and no later one', async () => {
    await loadViajePasos('alba', p);
    expect(p.viajeState.pasos).toBe(37);
    expect(host.writes()).toEqual([
      ['viaje_pasos_alba', '37'],
      ['viaje_pasos_migrado', '1'],
    ]);
    state.id = 'bruma';
    await loadViajePasos('bruma', p);
    expect(p.viajeState.pasos).toBe(0);
    expect(host.settings.get('viaje_pasos_bruma')).toBe('0');
  });

  it.each([
    ['the steps', 'viaje_pasos_alba'],
    ['the mark', 'viaje_pasos_migrado'],
  ])('writes nothing when %s cannot be read', async (_what, key) => {
    host.failingKeys.set(key, { read: true });
    p.viajeState.pasos = 9;
    await loadViajePasos('alba', p);
    expect(p.viajeState.pasos).toBe(0);
    expect(host.writes()).toEqual([]);
  });

  it('writes nothing when the experience to inherit cannot be read', async () => {
    host.failing.set('get_gamification', 'poisoned lock: another task failed inside');
    await loadViajePasos('alba', p);
    expect(host.writes()).toEqual([]);
  });

  it('adds nothing for no steps, and counts both of two quick awards', async () => {
    await addViajePasos('alba', 0, p);
    await addViajePasos('alba', -2, p);
    expect(host.calls).toEqual([]);
    host.settings.set('viaje_pasos_alba', '10');
    await Promise.all([addViajePasos('alba', 2, p), addViajePasos('alba', 3, p)]);
    expect(host.settings.get('viaje_pasos_alba')).toBe('15');
    expect(p.viajeState.pasos).toBe(15);
  });

  it('keeps steps won while a new story is being seeded', async () => {
    // A story's first activation and the unlock it brings (a new story
    // visited) run together; the seed must not overwrite the steps won.
    host.settings.set('viaje_pasos_migrado', '1');
    await Promise.all([loadViajePasos('alba', p), addViajePasos('alba', 1, p)]);
    expect(host.settings.get('viaje_pasos_alba')).toBe('1');
    expect(p.viajeState.pasos).toBe(1);
  });

  it('keeps the stored steps when they cannot be read', async () => {
    host.settings.set('viaje_pasos_alba', '10');
    host.failingKeys.set('viaje_pasos_alba', { read: true });
    await addViajePasos('alba', 4, p);
    expect(host.settings.get('viaje_pasos_alba')).toBe('10');
  });

  it('drops the results of a story that is no longer active', async () => {
    host.settings.set('viaje_pasos_alba', '50');
    host.settings.set('viaje_caminos_alba', '{"f1":"bosque"}');
    const loading = Promise.all([loadViajePasos('alba', p), loadViajeCaminos('alba', p), loadStoryBases('alba', p)]);
    state.id = 'bruma';
    await loading;
    expect(p.viajeState).toMatchObject({ pasos: 0, caminos: {}, nivelBase: null });
  });
});

describe('loaded', () => {
  it('is set once every loader of the active story has read, and not for a story left meanwhile', async () => {
    startProgressLoaders('alba', p);
    expect(p.viajeState.loaded).toBe(false);
    await settle();
    expect(p.viajeState.loaded).toBe(true);
    startProgressLoaders('alba', p);
    state.id = 'bruma';
    await settle();
    expect(p.viajeState.loaded).toBe(false);
  });
});

describe('fork paths', () => {
  it.each([[null], ['not json'], ['[1]']])('read %j as no choice', async (stored) => {
    if (stored !== null) host.settings.set('viaje_caminos_alba', stored);
    await loadViajeCaminos('alba', p);
    expect(p.viajeState.caminos).toEqual({});
  });

  it('records choices one after another, replacing an earlier one', async () => {
    await Promise.all([setViajeCamino('alba', 'f1', 'bosque', p), setViajeCamino('alba', 'f2', 'rio', p)]);
    await setViajeCamino('alba', 'f1', 'cielo', p);
    expect(JSON.parse(host.settings.get('viaje_caminos_alba')!)).toEqual({ f1: 'cielo', f2: 'rio' });
    expect(p.viajeState.caminos).toEqual({ f1: 'cielo', f2: 'rio' });
  });
});

describe('baselines', () => {
  it('seeds both level and achievements when either is missing', async () => {
    host.settings.set('nivel_base_alba', '3');
    await loadStoryBases('alba', p);
    expect(host.writes()).toEqual([
      ['nivel_base_alba', '7'],
      ['logros_base_alba', '["racha_3"]'],
    ]);
    expect(p.viajeState.nivelBase).toBe(7);
    expect(p.viajeState.logrosBase).toEqual(['racha_3']);
    expect(storyLevel(9, p)).toBe(3);
  });

  it('counts the story level from 1 while the baseline is unknown', () => {
    expect(storyLevel(12, p)).toBe(1);
  });

  it('writes no baseline when the global values cannot be read', async () => {
    host.failing.set('get_gamification', 'poisoned lock: another task failed inside');
    await Promise.all([loadStoryBases('alba', p), loadContadoresBase('alba', p)]);
    expect(host.writes()).toEqual([]);
    expect(p.viajeState.contadoresBase).toBeNull();
    expect(storyCounter(40, 'c_mision', p)).toBe(0);
  });

  it('seeds the counters from the global ones and counts from there', async () => {
    await loadContadoresBase('alba', p);
    expect(JSON.parse(host.settings.get('contadores_base_alba')!)).toEqual({
      c_task: 12,
      c_session: 3,
      c_mision: 40,
      c_event: 0,
      c_note: 0,
      c_animo: 0,
      best_streak: 5,
    });
    expect(storyCounter(41, 'c_mision', p)).toBe(1);
  });

  it('reads a partial stored baseline with 0 for what it lacks, never counting below 0', async () => {
    host.settings.set('contadores_base_alba', '{"c_task":4}');
    await loadContadoresBase('alba', p);
    expect(p.viajeState.contadoresBase).toMatchObject({ c_task: 4, c_note: 0 });
    expect(storyCounter(2, 'c_task', p)).toBe(0);
    expect(storyCounter(3, 'c_note', p)).toBe(3);
  });
});

describe('journey seed', () => {
  it('is drawn once and kept', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    await loadViajeSeed(p);
    expect(host.settings.get('viaje_seed')).toBe('1073741824');
    expect(p.viajeSeed.seed).toBe(1073741824);
    vi.restoreAllMocks();
  });

  it.each([
    ['abc', 1],
    ['0', 1],
    ['42', 42],
  ])('a stored %s reads as %i', async (stored, seed) => {
    host.settings.set('viaje_seed', stored);
    await loadViajeSeed(p);
    expect(p.viajeSeed.seed).toBe(seed);
    expect(host.writes()).toEqual([]);
  });

  it('is 1 and not written when it cannot be read', async () => {
    host.failingKeys.set('viaje_seed', { read: true });
    await loadViajeSeed(p);
    expect(p.viajeSeed.seed).toBe(1);
    expect(host.writes()).toEqual([]);
  });
});

describe('story variables', () => {
  const pack = compiledPack({
    id: 'alba',
    variables: [
      {
        id: 'ropa',
        nombre: 'Ropa',
        opciones: [
          { id: 'roja', nombre: 'Roja' },
          { id: 'azul', nombre: 'Azul' },
        ],
      },
      { id: 'gorro', nombre: 'Gorro', opciones: [{ id: 'lana', nombre: 'Lana' }] },
    ],
  });

  it('loads a stored choice once and falls back to the first option', async () => {
    host.settings.set('tema_var_alba_ropa', 'vieja');
    await loadTemaVars(pack, p);
    await loadTemaVars(pack, p);
    expect(host.calls.filter((c) => c.args.key === 'tema_var_alba_ropa')).toHaveLength(1);
    // A stored option the pack no longer has is still the stored one.
    expect(temaVarValues(pack, p)).toEqual({ ropa: 'vieja', gorro: 'lana' });
    expect(getTemaVar('', 'ropa', p)).toBeNull();
  });

  it('asks once for a choice never made, and again after a failed read', async () => {
    host.failingKeys.set('tema_var_alba_gorro', { read: true });
    await loadTemaVars(pack, p);
    host.failingKeys.clear();
    await loadTemaVars(pack, p);
    await loadTemaVars(pack, p);
    const asked = (k: string) => host.calls.filter((c) => c.name === 'get_setting' && c.args.key === k).length;
    expect([asked('tema_var_alba_ropa'), asked('tema_var_alba_gorro')]).toEqual([1, 2]);
    expect(temaVarValues(pack, p)).toEqual({ ropa: 'roja', gorro: 'lana' });
  });

  it('keeps a choice at once and stores it', async () => {
    host.failingKeys.set('tema_var_alba_gorro', { write: true });
    await setTemaVar('alba', 'gorro', 'lana', p);
    expect(getTemaVar('alba', 'gorro', p)).toBe('lana');
    expect(temaVarValues(null, p)).toEqual({});
  });
});
