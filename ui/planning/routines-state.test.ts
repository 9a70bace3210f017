import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$base/invoke', async (original) => ({
  ...(await original<typeof import('$base/invoke')>()),
  ...(await import('./testing')),
}));

import { refreshTicks } from '$base/ui-state.svelte';
import { setRewards } from '$story/rewards';
import { newEventFields } from './events/rules';
import { horariosState } from './horarios-state.svelte';
import { planningState } from './planning-state.svelte';
import { createRoutineList, EventosState } from './routines-state.svelte';
import { answers, called, names, refuse, resetHost, rutina } from './testing';

const awards: Array<[string, string | undefined]> = [];
const screen = () => new EventosState(createRoutineList());
const casa = { id: 1, nombre: 'Casa', dias: '{}', color: '#94a3b8' };

beforeEach(() => {
  resetHost();
  answers.set('list_routines', () => [rutina()]);
  horariosState.horarios = [casa];
  horariosState.actual = null;
  planningState.sharedIcs = null;
  awards.length = 0;
  setRewards({ award: async (kind, detail) => void awards.push([kind, detail]), unlock: async () => {} });
});

afterEach(() => {
  setRewards(null);
  horariosState.horarios = [];
});

describe('Eventos actions', () => {
  it('saves an edit through update_routine, without the scope, then reloads and reschedules', async () => {
    const s = screen();
    const before = refreshTicks.notifTick;
    const fields = {
      ...newEventFields('2026-01-06'),
      nombre: '  Dentista ',
      hora: '16:30',
      cada: 'meses' as const,
      cadaN: 0,
    };
    expect(await s.saveEdit(7, fields)).toBe(true);
    expect(called('update_routine')).toEqual([
      {
        id: 7,
        nombre: 'Dentista',
        hora: '16:30',
        dias: '1111111',
        avisoMinAntes: 10,
        fecha: '2026-01-07',
        cadaMeses: 1,
        cadaDias: 0,
        soloHabiles: false,
      },
    ]);
    expect(names()).toEqual(['update_routine', 'list_routines']);
    expect(refreshTicks.notifTick).toBe(before + 1);
  });

  it('keeps the edit form when the routine is refused, with the reason on the line', async () => {
    const s = screen();
    answers.set('update_routine', refuse('El evento necesita una hora'));
    expect(await s.saveEdit(7, { ...newEventFields('2026-01-06'), nombre: 'Dentista', hora: '' })).toBe(false);
    expect(names()).toEqual(['update_routine']);
    expect(s.error).toBe('El evento necesita una hora.');
  });

  it('switches a routine to the opposite of its state; a refused switch shows nothing and reads nothing', async () => {
    const s = screen();
    expect(await s.toggle(rutina({ id: 3, activa: true }))).toBe(true);
    expect(called('toggle_routine')).toEqual([{ id: 3, activa: false }]);
    expect(names()).toEqual(['toggle_routine', 'list_routines']);

    resetHost();
    const before = refreshTicks.notifTick;
    answers.set('toggle_routine', refuse('sin base'));
    expect(await s.toggle(rutina({ id: 3, activa: false }))).toBe(false);
    expect(names()).toEqual(['toggle_routine']);
    expect(s.error).toBe('');
    expect(refreshTicks.notifTick).toBe(before);
  });

  it('deletes a routine, then reloads and reschedules', async () => {
    const s = screen();
    const before = refreshTicks.notifTick;
    await s.remove(rutina({ id: 4 }));
    expect(called('delete_routine')).toEqual([{ id: 4 }]);
    expect(names()).toEqual(['delete_routine', 'list_routines']);
    expect(s.routines).toEqual([rutina()]);
    expect(refreshTicks.notifTick).toBe(before + 1);
  });

  it('awards an attended event by the row as it was, and a refused award takes nothing back', async () => {
    const s = screen();
    setRewards({ award: async () => Promise.reject('sin premio'), unlock: async () => {} });
    expect(await s.attend(rutina({ id: 5, fecha: '2026-01-06', cada_meses: 1 }))).toBe(true);
    expect(names()).toEqual(['attend_routine', 'list_routines']);
    expect(s.error).toBe('');
    setRewards({ award: async (kind, detail) => void awards.push([kind, detail]), unlock: async () => {} });
    await s.attend(rutina({ id: 5, fecha: '2026-01-06' }));
    expect(awards).toEqual([['event', 'puntual']]);
  });

  it('imports the ticked shared events in order, past a refused one, and offers only well-formed ones', async () => {
    planningState.sharedIcs = [
      { nombre: 'Cita en Casa', fecha: '2026-03-14', hora: '16:00', allDay: false },
      { nombre: 'Rota', fecha: 20260314 },
      { nombre: 'Feria', fecha: '2026-03-15', hora: null, allDay: true },
      { nombre: 'Cena', fecha: '2026-03-16', hora: '21:00', allDay: false },
    ];
    const s = screen();
    s.takeShared();
    expect(planningState.sharedIcs).toBeNull();
    expect(s.pending.map((e) => e.nombre)).toEqual(['Cita en Casa', 'Feria', 'Cena']);
    expect(s.ticked).toEqual([true, true, true]);
    s.ticked[2] = false;
    answers.set('add_routine', ({ nombre }) => (nombre === 'Cita en Casa' ? Promise.reject('sin base') : null));
    await s.importTicked();
    expect(s.pending).toEqual([]);
    expect(called('add_routine')).toEqual([
      expect.objectContaining({ nombre: 'Cita en Casa', hora: '16:00', fecha: '2026-03-14', ambito: 'Casa' }),
      {
        nombre: 'Feria',
        hora: '09:00',
        dias: '1111111',
        avisoMinAntes: 10,
        fecha: '2026-03-15',
        cadaMeses: 0,
        cadaDias: 0,
        soloHabiles: false,
        ambito: null,
      },
    ]);
    expect(names().at(-1)).toBe('list_routines');
    expect(s.error).toBe('sin base');
  });
});
