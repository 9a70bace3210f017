import { beforeEach, describe, expect, it, vi } from 'vitest';

import { cambiosText, idiomaPref, leftText } from './index';

beforeEach(() => {
  idiomaPref.pref = 'en';
});

describe('cambiosText', () => {
  it.each([
    [{ tareas: 1, borradas: 3 }, '1 task, 3 deletions'],
    [{ tareas: 1, eventos: 0, horarios: 2, notas: 0, borradas: 3 }, '1 task, 2 schedules, 3 deletions'],
    [{ tareas: 2, eventos: 1, horarios: 1, notas: 5, borradas: 1 }, '2 tasks, 1 event, 1 schedule, 5 notes, 1 deletion'],
    [{ tareas: 0, eventos: 0, horarios: 0, notas: 0, borradas: 0, ajustes: 4, sesiones: 9 }, 'no changes'],
    [{}, 'no changes']
  ])('%o reads "%s"', (resumen, text) => {
    expect(cambiosText(resumen)).toBe(text);
  });

  it('speaks the user language', () => {
    idiomaPref.pref = 'es';
    expect(cambiosText({ eventos: 2, borradas: 1 })).toBe('2 eventos, 1 eliminación');
    expect(cambiosText({})).toBe('sin cambios');
  });
});

describe('leftText', () => {
  it.each([
    [0, 'a few minutes'],
    [4, 'a few minutes'],
    [5, '~5 min'],
    [7, '~5 min'],
    [8, '~10 min'],
    [33, '~35 min'],
    [59, '~60 min'],
    [60, '~1 h'],
    [62, '~1 h'],
    [74, '~1 h'],
    [75, '~1.5 h'],
    [100, '~1.5 h'],
    [104, '~1.5 h'],
    [105, '~2 h'],
    [110, '~2 h'],
    [-3, 'a few minutes'],
    [Number.NaN, 'a few minutes']
  ])('%d minutes read "%s"', (minutes, text) => {
    expect(leftText(minutes)).toBe(text);
  });

  it('speaks the user language', () => {
    idiomaPref.pref = 'es';
    expect(leftText(3)).toBe('unos minutos');
  });
});
