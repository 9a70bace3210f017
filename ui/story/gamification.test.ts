import { beforeEach, describe, expect, it, vi } from 'vitest';
import { RecordingHost, compiledPack, settle } from './testing';

const hosts = vi.hoisted(() => ({
  current: null as unknown as { invoke: (n: string, a?: Record<string, unknown>) => Promise<unknown> },
}));
vi.mock('$base/invoke', async (original) => ({
  ...(await original<object>()),
  invoke: (name: string, args?: Record<string, unknown>) => hosts.current.invoke(name, args),
}));

import { awardAndCheckLogros as plannedAward } from './rewards';
import { idiomaPref } from '$base/texts/language.svelte';
import {
  awardAndCheckLogros,
  checkLogroReglas,
  Gamification,
  gamificationState,
  logroLabel,
  LOGROS,
  markTemaVisitado,
  refreshGamification,
  unlockLogro,
} from './gamification.svelte';
import { loadStoryBases, startProgressLoaders, StoryProgress } from './progress.svelte';
import { bumpTick } from '$base/ui-state.svelte';
import { TemaStateRecord } from './tema-state.svelte';

let host: RecordingHost;
// A fresh store for each case, over an active story and progress of its own.
let state: TemaStateRecord;
let progress: StoryProgress;
let g: Gamification;
let held: string[];
let counters: Record<string, number>;

const result = (delta: number, fields: Record<string, unknown> = {}) => ({
  xp: 10 + delta,
  level: 2,
  delta,
  leveled_up: false,
  new_logros: [],
  streak: 1,
  best_streak: 1,
  ...fields,
});

const unlocked = () => host.calls.filter((c) => c.name === 'unlock_logro').map((c) => c.args.id);
const names = () =>
  host.calls.map((c) => (c.name === 'get_setting' || c.name === 'set_setting' ? `${c.name}:${c.args.key}` : c.name));

beforeEach(() => {
  host = new RecordingHost();
  held = [];
  counters = { c_task: 0, c_mision: 40, c_note: 0, best_streak: 0 };
  host.answers.set('get_gamification', () => ({ xp: 10, level: 2, logros: [...held], streak: 1, ...counters }));
  host.answers.set('award', () => result(3));
  host.answers.set('unlock_logro', ({ id }) => {
    const fresh = !held.includes(String(id));
    if (fresh) held.push(String(id));
    return result(fresh ? 1 : 0);
  });
  host.answers.set('list_activity', () => []);
  hosts.current = host;
  idiomaPref.pref = 'en';
  state = new TemaStateRecord();
  state.id = 'sendero';
  state.actual = compiledPack({ id: 'sendero' });
  progress = new StoryProgress(state);
  g = new Gamification(state, progress);
});

describe('awardAndCheckLogros', () => {
  it('awards, walks the journey on, reloads the state, then checks the rules', async () => {
    host.settings.set('viaje_pasos_sendero', '5');
    await awardAndCheckLogros('task', 'alta', g);
    expect(host.calls[0]).toEqual({ name: 'award', args: { kind: 'task', detail: 'alta' } });
    expect(names().slice(1, 4)).toEqual([
      'get_setting:viaje_pasos_sendero',
      'set_setting:viaje_pasos_sendero',
      'get_gamification',
    ]);
    expect(host.settings.get('viaje_pasos_sendero')).toBe('8');
    expect(g.gamificationState.flash?.delta).toBe(3);
    expect(g.gamificationState.flashSeq).toBe(1);
    expect(g.gamificationState.state?.xp).toBe(10);
  });

  it('leaves the page’s store alone when a store of its own awards and unlocks', async () => {
    state.actual = compiledPack({
      id: 'sendero',
      logros: { uno: { label: 'x', regla: { tipo: 'minutos_sesion', minutos: 1 } } },
    });
    await awardAndCheckLogros('task', 'alta', g);
    await checkLogroReglas('session', { minutes: 50 }, g);
    await markTemaVisitado('sendero', g);
    expect(unlocked()).toEqual(['uno', 'tema_nuevo_1']);
    expect(g.gamificationState.flashSeq).toBe(3);
    expect([gamificationState.state, gamificationState.flash, gamificationState.flashSeq]).toEqual([null, null, 0]);
  });

  it('announces the result once the journey has walked on and the state is read again', async () => {
    host.settings.set('viaje_pasos_sendero', '5');
    const seen: Array<{ pasos: number; xp: number | undefined }> = [];
    const raise = vi.spyOn(g.gamificationState, 'flashSeq', 'set');
    raise.mockImplementation(() => seen.push({ pasos: progress.viajeState.pasos, xp: g.gamificationState.state?.xp }));
    try {
      await awardAndCheckLogros('task', 'alta', g);
    } finally {
      raise.mockRestore();
    }
    expect(seen).toEqual([{ pasos: 8, xp: 10 }]);
  });

  it('shows nothing and walks nowhere for an award without experience, yet checks the rules', async () => {
    host.answers.set('award', () => result(0));
    state.actual = compiledPack({
      id: 'sendero',
      logros: { dos_notas: { label: 'x', regla: { tipo: 'notas_hoy', notas: 1 } } },
    });
    await awardAndCheckLogros('note', undefined, g);
    expect(g.gamificationState.flashSeq).toBe(0);
    expect(host.writes()).toEqual([]);
    expect(host.count('list_activity')).toBe(1);
  });

  it('unlocks a story\u2019s first mission counted from the story\u2019s start, not from the global count', async () => {
    progress.viajeState.contadoresBase = {
      c_task: 0,
      c_session: 0,
      c_mision: 40,
      c_event: 0,
      c_note: 0,
      c_animo: 0,
      best_streak: 0,
    };
    await awardAndCheckLogros('mision', undefined, g);
    expect(unlocked()).toEqual([]);
    counters.c_mision = 41;
    await awardAndCheckLogros('mision', undefined, g);
    expect(unlocked()).toEqual(['sendero__primera_mision']);
    expect(g.gamificationState.flashSeq).toBe(3);
  });

  it('unlocks no story counter while its baseline is not loaded', async () => {
    counters.c_task = 99;
    await awardAndCheckLogros('task', 'media', g);
    expect(unlocked()).toEqual([]);
  });

  it.each([
    ['animo', 'note', 'notas_hoy', { notas: 1 }],
    ['mision', 'task', 'tareas_hoy', { tareas: 1 }],
  ])('checks a %s award with the %s rules', async (kind, _as, tipo, fields) => {
    host.answers.set('list_activity', () => [
      { kind: _as, ts: new Date().toLocaleString('sv').slice(0, 10) + ' 10:00:00' },
    ]);
    state.actual = compiledPack({ id: 'sendero', logros: { hoy: { label: 'x', regla: { tipo, ...fields } } } });
    await awardAndCheckLogros(kind, undefined, g);
    expect(unlocked()).toEqual(['hoy']);
  });

  it('never unlocks a session-length achievement: its check passes no minutes', async () => {
    state.actual = compiledPack({
      id: 'sendero',
      logros: { largo: { label: 'x', regla: { tipo: 'minutos_sesion', minutos: 1 } } },
    });
    await awardAndCheckLogros('session', '50', g);
    expect(unlocked()).toEqual([]);
    await checkLogroReglas('session', { minutes: 50 }, g);
    expect(unlocked()).toEqual(['largo']);
  });

  it('ends silently when the award fails', async () => {
    host.failing.set('award', 'poisoned lock: another task failed inside');
    await expect(awardAndCheckLogros('task', undefined, g)).resolves.toBeUndefined();
    expect(names()).toEqual(['award']);
  });

  it('answers the planning screens\u2019 awards', async () => {
    await plannedAward('event', 'mes');
    expect(host.calls[0]).toEqual({ name: 'award', args: { kind: 'event', detail: 'mes' } });
  });
});

describe('refreshGamification', () => {
  it('keeps the state it holds while a read brings the same values, and takes a changed one', async () => {
    await refreshGamification(g);
    const first = g.gamificationState.state;
    await refreshGamification(g);
    expect(g.gamificationState.state).toBe(first);
    held.push('primera_tarea');
    await refreshGamification(g);
    expect(g.gamificationState.state?.logros).toEqual(['primera_tarea']);
    const second = g.gamificationState.state;
    counters.c_task = 1;
    await refreshGamification(g);
    expect(g.gamificationState.state).not.toBe(second);
    expect(g.gamificationState.state?.c_task).toBe(1);
  });

  it('shares a read under way, never one asked before an award', async () => {
    await Promise.all([refreshGamification(g), refreshGamification(g)]);
    expect(host.count('get_gamification')).toBe(1);
    const answer = host.answers.get('get_gamification')!;
    let release = () => {};
    host.answers.set('get_gamification', (a) => new Promise((r) => (release = () => r(answer(a)))));
    const before = refreshGamification(g);
    await settle();
    host.answers.set('get_gamification', answer);
    // The award's own read answers while the one asked before it is still held.
    await awardAndCheckLogros('note', null, g);
    expect(host.count('get_gamification')).toBe(3);
    release();
    await before;
  });

  it('gives a story starting for the first time the values read at start, one read for all its baselines', async () => {
    state.id = 'alba';
    await refreshGamification(g);
    startProgressLoaders('alba', progress);
    await settle();
    expect(host.count('get_gamification')).toBe(1);
    expect(host.settings.get('nivel_base_alba')).toBe('2');
    expect(JSON.parse(host.settings.get('contadores_base_alba')!)).toMatchObject({ c_mision: 40 });
    // Once stored data changed (a sync merged), a baseline asks again.
    bumpTick();
    await loadStoryBases('bruma', progress);
    expect(host.count('get_gamification')).toBe(2);
  });
});

describe('checkLogroReglas', () => {
  const dayRules = compiledPack({
    id: 'sendero',
    logros: {
      a: { label: 'a', regla: { tipo: 'tareas_hoy', tareas: 1 } },
      b: { label: 'b', regla: { tipo: 'ambitos_diferentes_hoy', ambitos: 1 } },
      c: { label: 'c', regla: { tipo: 'contador_dia', cuenta: 'tareas', n: 1 } },
    },
  });

  it('reads the chronicle once per check', async () => {
    const today = new Date().toLocaleString('sv').slice(0, 10);
    host.answers.set('list_activity', () => [{ kind: 'task', ts: `${today} 09:00:00`, ambito: 'Casa' }]);
    state.actual = dayRules;
    await checkLogroReglas('task', undefined, g);
    expect(host.count('list_activity')).toBe(1);
    expect(unlocked()).toEqual(['a', 'b', 'c']);
  });

  it('skips a rule whose chronicle read failed and reads again for the next', async () => {
    const today = new Date().toLocaleString('sv').slice(0, 10);
    let reads = 0;
    host.answers.set('list_activity', () => {
      if (++reads === 1) throw 'database is locked';
      return [{ kind: 'task', ts: `${today} 09:00:00`, ambito: 'Casa' }];
    });
    state.actual = dayRules;
    await checkLogroReglas('task', undefined, g);
    expect(reads).toBe(2);
    expect(unlocked()).toEqual(['b', 'c']);
  });

  it('unlocks a bird achievement for either bird', async () => {
    state.actual = compiledPack({
      id: 'sendero',
      logros: { ave: { label: 'x', regla: { tipo: 'click_evento', eventId: 'pajaro' } } },
    });
    await checkLogroReglas('click_evento', { eventId: 'pajaro2' }, g);
    expect(unlocked()).toEqual(['ave']);
  });
});

describe('unlockLogro', () => {
  it('shows an unlock once; a held id brings nothing', async () => {
    await unlockLogro('atajo_nota', g);
    await unlockLogro('atajo_nota', g);
    expect(g.gamificationState.flashSeq).toBe(1);
    expect(host.writes()).toEqual([['viaje_pasos_sendero', '1']]);
  });
});

describe('markTemaVisitado', () => {
  it('counts a story once and unlocks by the number of stories tried', async () => {
    await markTemaVisitado('alba', g);
    await markTemaVisitado('alba', g);
    expect(host.settings.get('temas_visitados')).toBe('["alba"]');
    host.settings.set('temas_visitados', '["a","b"]');
    await markTemaVisitado('c', g);
    expect(unlocked()).toEqual(['tema_nuevo_1', 'tema_nuevo_1', 'tema_nuevo_1', 'tema_nuevo_3']);
  });

  it('keeps both of two visits made at once', async () => {
    await Promise.all([markTemaVisitado('alba', g), markTemaVisitado('bosque', g)]);
    expect(JSON.parse(host.settings.get('temas_visitados')!)).toEqual(['alba', 'bosque']);
  });

  it('records nothing when the list cannot be read', async () => {
    host.failingKeys.set('temas_visitados', { read: true });
    await markTemaVisitado('alba', g);
    expect(host.writes()).toEqual([]);
    expect(unlocked()).toEqual([]);
  });
});

describe('labels', () => {
  it.each([
    ['racha_3', '3-day streak'],
    ['montana__primera_mision', 'First mission'],
    ['cima', 'La cima'],
    ['sin_etiqueta', 'sin_etiqueta'],
  ])('%s shows %s', (id, label) => {
    state.actual = compiledPack({ id: 'sendero', logros: { cima: { label: 'La cima' } } });
    expect(logroLabel(id, g)).toBe(label);
  });

  it('gives a story\u2019s firsts a Spanish fallback and the label their suffix shares', () => {
    expect(LOGROS(g).get('sendero__primera_nota')?.label).toBe('Primera nota');
    expect(logroLabel('sendero__primera_nota', g)).toBe('First note');
  });
});
