import { afterAll, beforeEach, describe, expect, it, vi } from 'vitest';

const navigation = vi.hoisted(() => ({ goto: vi.fn(async () => {}) }));
vi.mock('$base/invoke', () => import('./testing'));
vi.mock('$app/navigation', () => navigation);

import { refreshTicks } from '$base/ui-state.svelte';
import { planningState } from './planning-state.svelte';
import { captureMood, captureNote, captureTask, isLinkText, parseTaskLine } from './capture';
import { engineState, resetEngine, takeSessionRequest } from './engine.svelte';
import { horariosState } from './horarios-state.svelte';
import type { Horario } from './records';
import { answers, calls, refuse, resetHost, tarea } from './testing';
import { setRewards } from '$story/rewards';

const casa: Horario = { id: 1, nombre: 'Casa', dias: '{}', color: '#94a3b8' };
const oficina: Horario = { id: 2, nombre: 'Oficina', dias: '{}', color: '#3b82f6' };
const unlocked: string[] = [];
const awarded: string[] = [];

// What `add_task` answers for the arguments it was given.
const stored = (args: Record<string, unknown>) =>
  tarea(41, { text: String(args.text), ambito: (args.ambito as string | null) ?? null });

beforeEach(() => {
  resetHost();
  answers.set('add_task', stored);
  navigation.goto.mockClear();
  horariosState.horarios = [casa, oficina];
  horariosState.actual = null;
  planningState.sharedNota = null;
  refreshTicks.tick = 0;
  resetEngine();
  takeSessionRequest();
  unlocked.length = 0;
  awarded.length = 0;
  setRewards({
    award: async (kind) => void awarded.push(kind),
    unlock: async (id) => void unlocked.push(id),
  });
});

afterAll(resetEngine);

describe('parseTaskLine', () => {
  it.each([
    ['!!! llamar', 'mission-and-session', 'llamar', 'atajo_sesion'],
    ['!!!', 'mission-and-session', '', 'atajo_sesion'],
    ['!!texto', 'start-now', 'texto', 'atajo_activar'],
    ['! !x', 'mission', '!x', 'atajo_vuro'],
    ['!!!!', 'mission-and-session', '!', 'atajo_sesion'],
    ['- pan', 'plain', 'pan', 'atajo_guion'],
    ['*pan', 'plain', 'pan', 'atajo_asterisco'],
    ['  comprar pan ', 'plain', 'comprar pan', null],
    ['pan - leche', 'plain', 'pan - leche', null],
  ])('%j → %s %j', (line, mode, body, logro) => {
    expect(parseTaskLine(line)).toEqual({ mode, body, logro });
  });
});

describe('isLinkText', () => {
  it.each([
    ['https://example.com/a?b=1', true],
    ['  http://example.com  ', true],
    ['www.example.com', true],
    ['mira https://example.com', false],
    ['https://example.com x', false],
    ['HTTPS://EXAMPLE.COM', false],
    ['ftp://example.com', false],
    ['example.com', false],
  ])('%j → %s', (text, link) => {
    expect(isLinkText(text)).toBe(link);
  });
});

describe('captureTask', () => {
  it('stores a plain line and refreshes the screens, asking for no award', async () => {
    await captureTask('  comprar pan ');
    expect(calls).toEqual([['add_task', { text: 'comprar pan', ambito: null }]]);
    expect(refreshTicks.tick).toBe(1);
    expect(awarded).toEqual([]);
  });

  it.each([
    ['comprar pan @casa', 'comprar pan', 'Oficina', 'Casa'],
    ['comprar pan', 'comprar pan', 'Oficina', 'Oficina'],
    ['limpiar la casa', 'limpiar la casa', null, 'Casa'],
    ['escribir a ana@casa.com', 'escribir a ana@casa.com', null, 'Casa'],
    ['nada que ver', 'nada que ver', null, null],
  ])('%j with %j active is stored as %j in %j', async (line, text, actual, ambito) => {
    horariosState.actual = actual;
    await captureTask(line);
    expect(calls).toEqual([['add_task', { text, ambito }]]);
  });

  it('makes a "!" task the mission, and a "!!!" task the mission with a session request', async () => {
    await captureTask('! informe');
    expect(calls).toEqual([
      ['add_task', { text: 'informe', ambito: null }],
      ['set_vuro', { id: 41 }],
    ]);
    expect(takeSessionRequest()).toBeNull();
    await captureTask('!!! informe');
    expect(calls.at(-1)).toEqual(['set_vuro', { id: 41 }]);
    expect(takeSessionRequest()).toBe(41);
    expect(unlocked).toEqual(['atajo_vuro', 'atajo_sesion']);
  });

  it('starts a "!!" task in the engine at once', async () => {
    await captureTask('!!texto');
    expect(engineState).toMatchObject({ phase: 'active', task: { id: 41, text: 'texto' } });
    expect(unlocked).toEqual(['atajo_activar']);
  });

  it.each(['!!!', '! ', '-', '@casa'])('stores nothing for %j, yet requests its achievement', async (line) => {
    horariosState.horarios = [casa];
    await captureTask(line);
    expect(calls).toEqual([]);
    expect(takeSessionRequest()).toBeNull();
    expect(unlocked).toEqual(line === '@casa' ? [] : [parseTaskLine(line).logro]);
  });

  it('rejects with the command text; a stored task still shows when making it the mission fails', async () => {
    answers.set('add_task', refuse('El texto está vacío'));
    await expect(captureTask('pan')).rejects.toBe('El texto está vacío');
    expect(refreshTicks.tick).toBe(0);
    answers.set('add_task', stored);
    answers.set('set_vuro', refuse('database is locked'));
    await expect(captureTask('!!! pan')).rejects.toBe('database is locked');
    expect(refreshTicks.tick).toBe(1);
    expect(takeSessionRequest()).toBeNull();
  });
});

describe('captureNote', () => {
  it('stores a note in the active slot, else the scope named in it, then awards', async () => {
    horariosState.actual = 'Oficina';
    await captureNote('# reunión @casa');
    horariosState.actual = null;
    await captureNote('cena en casa');
    expect(calls).toEqual([
      ['add_note', { text: 'reunión @casa', ambito: 'Oficina' }],
      ['add_note', { text: 'cena en casa', ambito: 'Casa' }],
    ]);
    expect(awarded).toEqual(['note', 'note']);
    expect(refreshTicks.tick).toBe(2);
  });

  it('keeps a stored note when its award fails, and rejects when storing fails', async () => {
    setRewards({ award: refuse('x') as () => Promise<unknown>, unlock: async () => {} });
    await captureNote('idea');
    expect(refreshTicks.tick).toBe(1);
    answers.set('add_note', refuse('La nota está vacía'));
    await expect(captureNote('idea')).rejects.toBe('La nota está vacía');
  });

  it.each([
    ['www.example.com', 'https://www.example.com', () => 'Example Domain', 'Example Domain'],
    ['# http://example.com', 'http://example.com', () => 'http://example.com', 'http://example.com'],
    ['https://example.com', 'https://example.com', refuse('x'), 'https://example.com'],
    ['www.example.com', 'https://www.example.com', () => null, 'www.example.com'],
  ])('offers %j to the diary as a link to %s', async (line, url, answer, titulo) => {
    answers.set('titulo_para_url', answer);
    await captureNote(line);
    expect(calls).toEqual([['titulo_para_url', { url }]]);
    expect(planningState.sharedNota).toEqual({ titulo, url });
    expect(navigation.goto).toHaveBeenCalledWith('/registro');
    expect(awarded).toEqual([]);
  });

  it('ignores a line that is only the mark', async () => {
    await captureNote('  #  ');
    expect(calls).toEqual([]);
  });
});

describe('captureMood', () => {
  it('stores the level without scope, awards and refreshes', async () => {
    horariosState.actual = 'Oficina';
    await captureMood('alta');
    expect(calls).toEqual([['add_mood', { nivel: 'alta', ambito: null }]]);
    expect(awarded).toEqual(['animo']);
    expect(refreshTicks.tick).toBe(1);
  });
});
