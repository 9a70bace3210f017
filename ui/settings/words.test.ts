import { beforeEach, describe, expect, it } from 'vitest';

import { idiomaPref } from '$base/texts';
import { cambiosText } from './words';

beforeEach(() => {
  idiomaPref.pref = 'en';
});

describe('cambiosText', () => {
  it.each([
    [{ tareas: 1, borradas: 3 }, '1 task, 3 deletions'],
    [{ tareas: 1, eventos: 0, horarios: 2, notas: 0, borradas: 3 }, '1 task, 2 schedules, 3 deletions'],
    [
      { tareas: 2, eventos: 1, horarios: 1, notas: 5, borradas: 1 },
      '2 tasks, 1 event, 1 schedule, 5 notes, 1 deletion',
    ],
    [{ tareas: 0, eventos: 0, horarios: 0, notas: 0, borradas: 0, ajustes: 4, sesiones: 9 }, 'no changes'],
    [{}, 'no changes'],
  ])('%o reads "%s"', (resumen, text) => {
    expect(cambiosText(resumen)).toBe(text);
  });

  it('speaks the user language', () => {
    idiomaPref.pref = 'es';
    expect(cambiosText({ eventos: 2, borradas: 1 })).toBe('2 eventos, 1 eliminación');
    expect(cambiosText({})).toBe('sin cambios');
  });
});
