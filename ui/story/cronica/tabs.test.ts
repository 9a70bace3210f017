import { describe, expect, it } from 'vitest';
import type { GamificationState } from '../records';
import { levelCard } from './level-card';
import { itemsGrid, logroIcon, logrosGrid } from './logros-tab';

const state = (fields: Partial<GamificationState>): GamificationState => ({
  xp: 0,
  level: 1,
  level_xp: 0,
  next_level_xp: 8,
  streak: 0,
  best_streak: 0,
  logros: [],
  c_task: 0,
  c_session: 0,
  c_mision: 0,
  c_event: 0,
  c_note: 0,
  c_animo: 0,
  ...fields,
});

describe('the level card', () => {
  it.each([
    ['a level just begun', { xp: 16, level: 3, level_xp: 16, next_level_xp: 32 }, 0],
    ['a level half done', { xp: 24, level: 3, level_xp: 16, next_level_xp: 32 }, 50],
    ['rounded', { xp: 21, level: 3, level_xp: 16, next_level_xp: 32 }, 31],
    ['more than the level holds', { xp: 40, level: 3, level_xp: 16, next_level_xp: 32 }, 100],
    ['less than the level starts at', { xp: 10, level: 3, level_xp: 16, next_level_xp: 32 }, 0],
    ['a level of no span', { xp: 17, level: 3, level_xp: 16, next_level_xp: 16 }, 100],
  ])('fills the bar for %s', (_, fields, percent) => {
    expect(levelCard(state(fields)).percent).toBe(percent);
  });

  it('words the best streak by its number, and shows none of 0', () => {
    expect(levelCard(state({ best_streak: 1 })).bestStreak).toEqual({ n: 1, key: 'mejor_racha_singular' });
    expect(levelCard(state({ best_streak: 4 })).bestStreak).toEqual({ n: 4, key: 'mejor_racha_plural' });
    expect(levelCard(state({ best_streak: 0, xp: 5, level: 1 }))).toMatchObject({ bestStreak: null, xp: 5, level: 1 });
  });
});

describe('the items grid', () => {
  it('shows every earned object in story order, then the first still to earn', () => {
    const objects = [
      { id: 'a', ganado: true },
      { id: 'b', ganado: false },
      { id: 'c', ganado: true },
      { id: 'd', ganado: false },
    ];
    expect(itemsGrid(objects).map((c) => [c.objeto.id, c.ganado])).toEqual([
      ['a', true],
      ['c', true],
      ['b', false],
    ]);
    expect(itemsGrid([{ id: 'a', ganado: true }])).toHaveLength(1);
  });
});

describe('the achievements grid', () => {
  const catalogue = new Map<string, { regla?: unknown }>([
    ['click_eagle', { regla: { tipo: 'click_evento', eventId: 'eagle' } }],
    ['click_deer', { regla: { tipo: 'click_evento', eventId: 'deer' } }],
    ['events_10', { regla: { tipo: 'contador_historia', contador: 'c_event', n: 10 } }],
  ]);
  const grid = (grupos: string[][], held: string[]) =>
    logrosGrid(grupos, catalogue, held).map((row) => row.map((c) => (c.held ? c.id : `(${c.id})`)));

  it('shows each group up to and including its first unheld achievement, one row per group', () => {
    const grupos = [
      ['tareas_10', 'tareas_50', 'tareas_100', 'tareas_500'],
      ['racha_3', 'racha_7'],
      [],
      ['nivel_5', 'nivel_10'],
    ];
    expect(grid(grupos, ['tareas_10', 'tareas_50', 'tareas_500', 'nivel_5', 'nivel_10'])).toEqual([
      ['tareas_10', 'tareas_50', '(tareas_100)'],
      ['(racha_3)'],
      ['nivel_5', 'nivel_10'],
    ]);
  });

  it('never sets shortcuts or scene clicks as goals: the held ones close the grid in a row of their own', () => {
    const grupos = [
      ['primer_evento', 'click_eagle', 'eventos_10', 'click_deer', 'events_10'],
      ['atajo_guion'],
      ['atajo_nota'],
    ];
    expect(grid(grupos, ['primer_evento', 'click_deer', 'atajo_nota'])).toEqual([
      ['primer_evento', '(eventos_10)'],
      ['click_deer', 'atajo_nota'],
    ]);
    expect(grid([['atajo_guion'], ['click_eagle']], [])).toEqual([]);
  });

  it('shows an achievement listed in two groups once', () => {
    expect(
      grid(
        [
          ['nivel_5', 'nivel_10'],
          ['nivel_5', 'x'],
        ],
        ['nivel_5'],
      ),
    ).toEqual([['nivel_5', '(nivel_10)'], ['(x)']]);
  });

  it("takes the icon's picture for the scheme, else its text, else a medal", () => {
    const pick = (value: unknown, key: string) =>
      typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[key] : value;
    const resolve = (ref: unknown) => (typeof ref === 'string' && ref.endsWith('.svg') ? `/art/${ref}` : null);
    expect(logroIcon({ claro: 'sun.svg', oscuro: 'moon.svg' }, true, pick, resolve)).toEqual({
      url: '/art/moon.svg',
      texto: null,
    });
    expect(logroIcon('🦅', false, pick, resolve)).toEqual({ url: null, texto: '🦅' });
    expect(logroIcon({ claro: 'gone.png' }, false, pick, resolve)).toEqual({ url: null, texto: '🏅' });
  });
});
