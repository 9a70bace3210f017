import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const navigation = vi.hoisted(() => ({ goto: vi.fn(async () => {}) }));
vi.mock('$base/invoke', async (original) => ({
  ...(await original<typeof import('$base/invoke')>()),
  ...(await import('./testing')),
}));
vi.mock('$app/navigation', () => navigation);

import { refreshTicks } from '$base/ui-state.svelte';
import { setRewards } from '$story/rewards';
import { engineState, resetEngine, startTaskNow, takeSessionRequest } from './engine.svelte';
import { loadHorarios } from './horarios-state.svelte';
import { refreshDoneToday } from './reminders/state.svelte';
import { planningState } from './planning-state.svelte';
import type { Tarea } from './records';
import { createTaskList } from './task-list.svelte';
import { editOf, TareasState } from './tasks-state.svelte';
import { answers, called, names, refuse, resetHost, tarea } from './testing';

const awards: Array<[string, string | undefined]> = [];
let listed: Tarea[];

const screen = () => new TareasState(createTaskList());

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 0, 6, 10, 30));
  resetHost();
  resetEngine();
  takeSessionRequest();
  navigation.goto.mockClear();
  planningState.convertTask = null;
  listed = [tarea(1), tarea(2)];
  answers.set('list_tasks', () => listed);
  awards.length = 0;
  setRewards({ award: async (kind, detail) => void awards.push([kind, detail]), unlock: async () => {} });
});

afterEach(() => {
  setRewards(null);
  resetEngine();
  vi.useRealTimers();
});

describe('the shared task list', () => {
  it('is read once per tick for every part that shows it, and anew when asked', async () => {
    const list = createTaskList();
    await Promise.all([list.refresh(), list.refresh()]);
    expect(names()).toEqual(['list_tasks']);
    refreshTicks.tick += 1;
    await list.refresh();
    await list.load();
    expect(names()).toEqual(['list_tasks', 'list_tasks', 'list_tasks']);
    expect(list.value).toEqual(listed);
    // A part opening with its own read shares it with a refresh of the same tick.
    await list.refresh();
    expect(names()).toHaveLength(3);
  });

  it.each([
    ['the earlier', [0, 1]],
    ['the later', [1, 0]],
  ])(
    'lands the read asked for last when %s answers first, and settles an overtaken one only then',
    async (_what, order) => {
      const list = createTaskList();
      const gates: Array<(v: Tarea[]) => void> = [];
      answers.set('list_tasks', () => new Promise<Tarea[]>((r) => gates.push(r)));
      const first = list.load();
      const second = list.load();
      let settled = false;
      void first.then(() => (settled = true));
      const lists = [[tarea(1)], [tarea(9)]];
      gates[order[0]](lists[order[0]]);
      await vi.advanceTimersByTimeAsync(0);
      expect(settled).toBe(false);
      gates[order[1]](lists[order[1]]);
      expect((await first).map((t) => t.id)).toEqual([9]);
      expect((await second).map((t) => t.id)).toEqual([9]);
      expect(list.value?.map((t) => t.id)).toEqual([9]);
    },
  );

  it('keeps the task objects a new read did not change, so only changed rows are redrawn', async () => {
    const list = createTaskList();
    answers.set('list_tasks', () => [tarea(1), tarea(2)]);
    await list.load();
    const [one, two] = list.value!;
    answers.set('list_tasks', () => [tarea(3), tarea(2, { text: 'otra' }), tarea(1)]);
    await list.load();
    expect(list.value!.map((t) => t.id)).toEqual([3, 2, 1]);
    expect(list.value![2]).toBe(one);
    expect(list.value![1]).not.toBe(two);
    expect(list.value![1].text).toBe('otra');
  });

  it('keeps what it showed when a read is refused', async () => {
    const list = createTaskList();
    await list.load();
    answers.set('list_tasks', refuse('database is locked'));
    await expect(list.load()).rejects.toBe('database is locked');
    expect(list.value).toEqual(listed);
  });
});

describe('Tareas ready to draw', () => {
  it.each([
    ['answer', () => []],
    ['are refused', refuse('database is locked')],
  ])('waits for the task list and for the schedules, also when they %s', async (_what, horarios) => {
    const gate: Array<() => void> = [];
    answers.set('list_horarios', () => new Promise((r) => gate.push(() => r(null))).then(() => horarios()));
    // The root layout's read at start, still on its way.
    void loadHorarios().catch(() => {});
    const s = screen();
    const schedules = s.waitForSchedules();
    await s.list.load();
    expect(s.ready).toBe(false);
    gate[0]();
    await schedules;
    expect(s.ready).toBe(true);
    // A later showing finds the schedules read and asks for them no more.
    await screen().waitForSchedules();
    expect(names().filter((n) => n === 'list_horarios')).toHaveLength(1);
  });
});

describe('Tareas actions', () => {
  it.each([
    ['an ordinary task', tarea(3, { esfuerzo: 'alta' }), ['task', 'alta']],
    ['the mission', tarea(3, { es_vuro: true }), ['mision', undefined]],
  ])('finishing %s marks it done, awards it and reads the list again', async (_what, t, award) => {
    const s = screen();
    expect(await s.finish(t)).toBe(true);
    // Today's counts read the page's list at once; the screen's own read follows the award.
    expect(names()).toEqual(['set_done', 'list_tasks', 'list_tasks']);
    expect(called('set_done')).toEqual([{ id: 3, done: true }]);
    expect(awards).toEqual([award]);
    expect(s.tasks).toEqual(listed);
  });

  it("reads the page's list once for a finish: the recount serves the screen and the award's recount", async () => {
    refreshTicks.tick += 1;
    const s = new TareasState();
    listed = [tarea(2)];
    expect(await s.finish(tarea(1))).toBe(true);
    await refreshDoneToday();
    expect(names()).toEqual(['set_done', 'list_tasks']);
    expect(s.tasks).toEqual(listed);
    // The tick moving asks again.
    refreshTicks.tick += 1;
    await refreshDoneToday();
    expect(names()).toEqual(['set_done', 'list_tasks', 'list_tasks']);
  });

  it('sends nothing when the chosen effort is the one the task has', async () => {
    const s = screen();
    expect(await s.chooseEffort(tarea(1, { esfuerzo: 'media' }), 'media')).toBe(false);
    expect(names()).toEqual([]);
    await s.chooseEffort(tarea(1, { esfuerzo: 'media' }), 'baja');
    expect(called('set_esfuerzo')).toEqual([{ id: 1, esfuerzo: 'baja' }]);
    expect(names()).toEqual(['set_esfuerzo', 'list_tasks']);
  });

  it('shows a refusal in the user language, reads nothing after it, and keeps it past a later success', async () => {
    const s = screen();
    answers.set('set_esfuerzo', refuse('Esfuerzo inválido (baja | media | alta).'));
    expect(await s.chooseEffort(tarea(1), 'ALTA')).toBe(false);
    expect(names()).toEqual(['set_esfuerzo']);
    expect(s.error).toBe('Ese nivel de energía no es bajo, medio ni alto.');
    await s.wake(tarea(1, { pospuesta: true }));
    expect(s.error).toBe('Ese nivel de energía no es bajo, medio ni alto.');
  });

  it('deletes a task, and lets the engine record and drop the one it is working on', async () => {
    const s = screen();
    await s.remove(tarea(2));
    expect(names()).toEqual(['delete_task', 'list_tasks']);
    resetHost();
    answers.set('list_tasks', () => listed);
    startTaskNow(tarea(1));
    await vi.advanceTimersByTimeAsync(120_000);
    await s.remove(tarea(1));
    expect(names()).toEqual(['record_tramo_trabajo', 'delete_task', 'list_tasks']);
    expect(called('delete_task')).toEqual([{ id: 1 }]);
    expect(engineState.phase).toBe('idle');
  });

  it('saves an edit with the trimmed text and the effort the task had, and nothing for a blank one', async () => {
    const s = screen();
    const edit = { ...editOf(tarea(4, { esfuerzo: 'alta', duracion_est: 60 })), text: '  Informe final ', minutes: 90 };
    expect(await s.saveEdit(edit)).toBe(true);
    expect(called('update_task')).toEqual([{ id: 4, text: 'Informe final', esfuerzo: 'alta', duracionEst: 90 }]);
    resetHost();
    expect(await s.saveEdit({ ...edit, text: '   ' })).toBe(false);
    expect(names()).toEqual([]);
  });

  // As another device or an older backup may leave a task: the form opens on
  // minutes it can send, and the effort goes back whatever it is.
  it.each([
    ['Alta', 500, 240],
    ['', 0, 1],
    ['ALTA', -5, 1],
    ['baja', 35, 35],
  ])(
    'opens the edit of a task of effort "%s" and %i minutes on %i minutes, and saves it',
    async (esfuerzo, stored, shown) => {
      const edit = editOf(tarea(6, { esfuerzo, duracion_est: stored }));
      expect(edit.minutes).toBe(shown);
      expect(await screen().saveEdit(edit)).toBe(true);
      expect(called('update_task')).toEqual([{ id: 6, text: 'tarea 6', esfuerzo, duracionEst: shown }]);
    },
  );

  describe('converting to a note', () => {
    const edit = { ...editOf(tarea(5, { ambito: 'Casa' })), text: ' Llamar a Ana ' };

    it('writes the note with the task scope, then deletes the task', async () => {
      const s = screen();
      expect(await s.toNote(edit)).toBe(true);
      expect(names()).toEqual(['add_note', 'delete_task', 'list_tasks']);
      expect(called('add_note')).toEqual([{ text: 'Llamar a Ana', ambito: 'Casa' }]);
      expect(called('delete_task')).toEqual([{ id: 5 }]);
    });

    it('keeps the task when the note is refused', async () => {
      const s = screen();
      answers.set('add_note', refuse('La nota está vacía'));
      expect(await s.toNote(edit)).toBe(false);
      expect(names()).toEqual(['add_note']);
      expect(s.error).toBe('La nota está vacía.');
    });

    it('hands an event conversion to the event form instead', () => {
      expect(screen().toEvent(edit)).toBe(true);
      expect(planningState.convertTask).toEqual({ id: 5, text: 'Llamar a Ana', ambito: 'Casa' });
      expect(names()).toEqual([]);
    });
  });

  describe('the star', () => {
    it.each([
      [
        'wakes a postponed task and makes it the mission',
        tarea(2, { pospuesta: true }),
        ['undefer_task', 'set_vuro', 'list_tasks'],
      ],
      ['clears the mission', tarea(2, { es_vuro: true }), ['clear_vuro', 'list_tasks']],
    ])('%s, then goes to Inicio', async (_what, t, sent) => {
      const before = refreshTicks.notifTick;
      await screen().star(t);
      expect(names()).toEqual(sent);
      expect(refreshTicks.notifTick).toBe(before + 1);
      expect(navigation.goto).toHaveBeenCalledWith('/');
    });

    it('goes on past a refused wake-up, and stays when the mission is refused', async () => {
      answers.set('undefer_task', refuse('sin base'));
      await screen().star(tarea(2, { pospuesta: true }));
      expect(called('set_vuro')).toEqual([{ id: 2 }]);
      expect(navigation.goto).toHaveBeenCalledTimes(1);

      navigation.goto.mockClear();
      answers.set('set_vuro', refuse('sin base'));
      const s = screen();
      await s.star(tarea(2));
      expect(s.error).toBe('sin base');
      expect(navigation.goto).not.toHaveBeenCalled();
    });
  });

  describe('staging on Inicio', () => {
    it('asks for a session for the mission, and offers any other task, woken first', async () => {
      const s = screen();
      await s.stage(tarea(1, { es_vuro: true }));
      expect(takeSessionRequest()).toBe(1);
      await s.stage(tarea(2, { pospuesta: true }));
      expect(names()).toEqual(['undefer_task']);
      expect(engineState).toMatchObject({ phase: 'suggested', task: { id: 2 } });
      expect(navigation.goto).toHaveBeenCalledTimes(2);
    });

    it('does nothing while the engine works on a task', async () => {
      startTaskNow(tarea(1));
      await screen().stage(tarea(2, { pospuesta: true }));
      expect(names()).toEqual([]);
      expect(engineState.task?.id).toBe(1);
      expect(navigation.goto).not.toHaveBeenCalled();
    });
  });

  it('postpones a schedule group one task after another, stopping at the first refusal', async () => {
    const s = screen();
    const group = [tarea(1), tarea(2), tarea(3)];
    await s.postponeGroup(group);
    expect(called('defer_task')).toEqual([{ id: 1 }, { id: 2 }, { id: 3 }]);
    expect(names().at(-1)).toBe('list_tasks');

    resetHost();
    answers.set('defer_task', ({ id }) => (id === 2 ? Promise.reject('sin base') : null));
    await s.postponeGroup(group);
    expect(names()).toEqual(['defer_task', 'defer_task']);
    expect(s.error).toBe('sin base');
  });

  it('walks the day review over the pending tasks but the mission, moving on also past a refusal', async () => {
    const s = screen();
    s.openReview([tarea(1, { es_vuro: true }), tarea(2), tarea(3), tarea(4)]);
    expect(s.review?.list.map((t) => t.id)).toEqual([2, 3, 4]);
    answers.set('defer_task', refuse('sin base'));
    await s.reviewNotToday();
    expect(s.review?.index).toBe(1);
    expect(s.error).toBe('sin base');
    s.reviewKeep();
    answers.delete('defer_task');
    await s.reviewNotToday();
    expect(called('defer_task')).toEqual([{ id: 2 }, { id: 4 }]);
    expect(s.review?.index).toBe(3);
    await s.reviewNotToday();
    expect(called('defer_task')).toHaveLength(2);
  });
});
