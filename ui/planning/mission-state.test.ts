import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('$base/invoke', async (original) => ({
  ...(await original<typeof import('$base/invoke')>()),
  ...(await import('./testing')),
}));

import { refreshTicks } from '$base/ui-state.svelte';
import { setRewards } from '$story/rewards';
import { engineState, offerTask, resetEngine } from './engine.svelte';
import { horariosState } from './horarios-state.svelte';
import { InicioState } from './mission-state.svelte';
import type { MisionDia } from './records';
import { createRoutineList } from './routines-state.svelte';
import { createTaskList } from './task-list.svelte';
import { answers, called, names, refuse, resetHost, rutina, tarea } from './testing';

const awards: Array<[string, string | undefined]> = [];
const mission: MisionDia = { id: 4, text: 'tarea 4', sessions: 0, primer_paso: 'Abrir', intencion: null };
const screen = () => new InicioState(createTaskList(), createRoutineList());

beforeEach(() => {
  resetHost();
  resetEngine();
  horariosState.horarios = [];
  answers.set('list_tasks', () => [tarea(1), tarea(2)]);
  answers.set('get_vuro', () => mission);
  answers.set('list_horarios', () => []);
  answers.set('list_routines', () => [rutina()]);
  awards.length = 0;
  setRewards({ award: async (kind, detail) => void awards.push([kind, detail]), unlock: async () => {} });
});

afterEach(() => {
  setRewards(null);
  resetEngine();
});

describe('Inicio', () => {
  it('counts no tasks until its own read, made after the schedules, has answered', async () => {
    const s = screen();
    await s.tasksList.load();
    resetHost();
    answers.set('list_horarios', () => [
      { id: 1, nombre: 'Casa', dias: '{"2":{"i":"09:00","f":"17:00"}}', color: '#94a3b8' },
    ]);
    answers.set('list_tasks', () => [tarea(1), tarea(2, { prioridad: true })]);
    expect(s.tasks).toBeNull();
    expect(s.candidates).toEqual([]);
    await s.openTasks();
    expect(names().slice(0, 2)).toEqual(['list_horarios', 'list_tasks']);
    expect(s.candidates.map((t) => t.id)).toEqual([2, 1]);
    // A priority task is offered at once.
    expect(names()).toContain('next_task');
  });

  it('makes the offered task the mission, letting go of the offer first, and opens the fine-tune', async () => {
    const s = screen();
    offerTask(tarea(2));
    const before = refreshTicks.notifTick;
    await s.makeMission(tarea(2), true);
    expect(engineState.phase).toBe('idle');
    expect(names()).toEqual(['set_vuro', 'get_vuro', 'list_tasks']);
    expect(called('set_vuro')).toEqual([{ id: 2 }]);
    expect(s.mission).toEqual(mission);
    expect(s.tuneOpen).toBe(true);
    expect(refreshTicks.notifTick).toBe(before + 1);
  });

  it('finishes the mission with its award, and keeps the card with the reason when refused', async () => {
    const s = screen();
    await s.loadMission();
    expect(await s.finishMission()).toBe(true);
    expect(called('set_done')).toEqual([{ id: 4, done: true }]);
    expect(awards).toEqual([['mision', undefined]]);

    resetHost();
    answers.set('set_done', refuse('sin base'));
    expect(await s.finishMission()).toBe(false);
    expect(names()).toEqual(['set_done']);
    expect(s.error).toBe('sin base');
  });

  it('sends an unchanged first step nowhere, and a new one with the mission reloaded', async () => {
    const s = screen();
    await s.loadMission();
    resetHost();
    answers.set('get_vuro', () => mission);
    await s.saveFirstStep('Abrir');
    expect(names()).toEqual([]);
    await s.saveFirstStep('Abrir el documento');
    expect(called('set_first_step')).toEqual([{ id: 4, step: 'Abrir el documento' }]);
    expect(names()).toEqual(['set_first_step', 'get_vuro']);
  });

  it('attends the routine due now with its award, then reads the routines again', async () => {
    const s = screen();
    const before = refreshTicks.notifTick;
    await s.attend(rutina({ id: 6, cada_meses: 12, fecha: '2026-01-06' }));
    expect(names()).toEqual(['attend_routine', 'list_routines']);
    expect(awards).toEqual([['event', 'anual']]);
    expect(s.routines).toEqual([rutina()]);
    expect(refreshTicks.notifTick).toBe(before + 1);
  });
});
