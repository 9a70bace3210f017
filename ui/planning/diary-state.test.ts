import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const navigation = vi.hoisted(() => ({ goto: vi.fn(async () => {}) }));
vi.mock('$base/invoke', async (original) => ({
  ...(await original<typeof import('$base/invoke')>()),
  ...(await import('./testing')),
}));
vi.mock('$app/navigation', () => navigation);

import { setRewards } from '$story/rewards';
import type { DiaryRow } from './diary';
import { AHEAD_MS, readDiaryAhead } from './diary-reads';
import { DiaryState } from './diary-state.svelte';
import { horariosState } from './horarios-state.svelte';
import { planningState } from './planning-state.svelte';
import type { ItemActividad } from './records';
import { answers, called, names, refuse, resetHost } from './testing';
import { bumpTick } from '$base/ui-state.svelte';

const entry = (kind: string, id: number, fields: Partial<ItemActividad> = {}): ItemActividad => ({
  kind,
  id,
  text: `${kind} ${id}`,
  ts: '2026-01-06 10:00:00',
  es_vuro: false,
  esfuerzo: '',
  ambito: null,
  minutes: null,
  ...fields,
});
const row = (kind: string, id: number, ids = [id]): DiaryRow => ({ ...entry(kind, id), ids });

beforeEach(() => {
  resetHost();
  answers.set('list_activity', () => [entry('task', 1)]);
  answers.set('list_hitos', () => []);
  answers.set('get_setting', () => null);
  horariosState.horarios = [];
  horariosState.actual = null;
  planningState.sharedNota = null;
  setRewards(null);
});

describe('the diary', () => {
  it('reads the chronicle, the milestones and the protection at once, "3" when unset', async () => {
    const s = new DiaryState();
    await s.load();
    expect(names()).toEqual(['list_activity', 'list_hitos', 'get_setting']);
    expect(called('get_setting')).toEqual([{ key: 'history_protection' }]);
    expect(s.entries).toEqual([entry('task', 1)]);
    expect(s.protection).toBe('3');
  });

  it('stops at a refused read and keeps what it read before it', async () => {
    const s = new DiaryState();
    answers.set('list_hitos', refuse('sin base'));
    answers.set('get_setting', () => '6');
    await expect(s.load()).rejects.toBe('sin base');
    expect(s.entries).toEqual([entry('task', 1)]);
    expect(s.protection).toBe('3');
  });

  it('keeps the lists as they were through a read that changed nothing, and the unchanged entries through one that did', async () => {
    const s = new DiaryState();
    answers.set('list_activity', () => [entry('task', 1), entry('note', 2)]);
    answers.set('list_hitos', () => [{ kind: 'nivel', ref: '2', ts: '2026-01-06 10:00:00' }]);
    await s.load();
    const [entries, milestones, chronicle] = [s.entries, s.milestones, s.chronicle];
    await s.load();
    expect(s.entries).toBe(entries);
    expect(s.milestones).toBe(milestones);
    answers.set('list_activity', () => [entry('task', 1), entry('note', 2, { text: 'otra' })]);
    await s.load();
    expect(s.entries[0]).toBe(entries[0]);
    expect(s.entries[1]).toEqual(entry('note', 2, { text: 'otra' }));
    expect(s.chronicle.days[0].rows[0]).toBe(chronicle.days[0].rows[0]);
  });

  describe('with the reads a navigation started ahead', () => {
    const T0 = 1_000_000;
    afterEach(() => vi.restoreAllMocks());

    it('takes them on its first load only, and reads anew after', async () => {
      vi.spyOn(Date, 'now').mockReturnValue(T0);
      readDiaryAhead();
      // What the native side holds by the time the screen opens is not read again.
      answers.set('list_activity', () => [entry('task', 2)]);
      vi.spyOn(Date, 'now').mockReturnValue(T0 + AHEAD_MS - 1);
      const s = new DiaryState();
      await s.load();
      expect(names()).toEqual(['list_activity', 'list_hitos', 'get_setting']);
      expect(s.entries).toEqual([entry('task', 1)]);
      await s.load();
      expect(s.entries).toEqual([entry('task', 2)]);
      // A later showing does not find them either.
      await new DiaryState().load();
      expect(names()).toHaveLength(9);
    });

    it.each([
      [
        'too old',
        async () => {
          // Answered by then, as reads are long before a screen opens this late.
          await new Promise((r) => setTimeout(r));
          vi.spyOn(Date, 'now').mockReturnValue(T0 + AHEAD_MS);
        },
      ],
      ['from before a write', () => bumpTick()],
    ])('reads anew when they are %s', async (_what, after) => {
      vi.spyOn(Date, 'now').mockReturnValue(T0);
      readDiaryAhead();
      answers.set('list_activity', () => [entry('task', 2)]);
      await after();
      const s = new DiaryState();
      await s.load();
      expect(names()).toHaveLength(6);
      expect(s.entries).toEqual([entry('task', 2)]);
    });

    it('shows a refusal among them as its own would be shown', async () => {
      answers.set('list_activity', refuse('sin base'));
      readDiaryAhead();
      await expect(new DiaryState().load()).rejects.toBe('sin base');
    });
  });

  it('reopens a task finished today, then reads the diary again', async () => {
    const s = new DiaryState();
    expect(await s.reopen(row('task', 8))).toBe(true);
    expect(called('set_done')).toEqual([{ id: 8, done: false }]);
    // Today's counts are read again too.
    expect(names()).toEqual(['set_done', 'list_tasks', 'list_activity', 'list_hitos', 'get_setting']);
  });

  it.each([
    ['a task', 'task', 'Casa'],
    ['a note', 'note', 'Casa'],
    ['an event', 'event', null],
  ])('files %s under the scope chosen on its chip, by its kind', async (_what, kind, ambito) => {
    const s = new DiaryState();
    await s.chooseScope(row(kind, 3), ambito);
    expect(called('set_ambito')).toEqual([{ kind, id: 3, ambito }]);
    expect(names()[1]).toBe('list_activity');
  });

  it('shows a refused scope change and reads nothing after it', async () => {
    const s = new DiaryState();
    answers.set('set_ambito', refuse('poisoned lock: another task failed inside'));
    expect(await s.chooseScope(row('note', 3), 'Casa')).toBe(false);
    expect(names()).toEqual(['set_ambito']);
    expect(s.error).toBe('poisoned lock: another task failed inside');
  });

  it('deletes every session of a merged row in turn, and no more after a refusal', async () => {
    const s = new DiaryState();
    await s.remove(row('session', 4, [4, 5, 6]));
    expect(called('delete_activity')).toEqual([4, 5, 6].map((id) => ({ kind: 'session', id })));
    resetHost();
    answers.set('delete_activity', ({ id }) => (id === 5 ? Promise.reject('sin base') : null));
    await s.remove(row('session', 4, [4, 5, 6]));
    expect(names()).toEqual(['delete_activity', 'delete_activity']);
    expect(s.error).toBe('sin base');
  });

  describe('a shared link', () => {
    const open = () => {
      planningState.sharedNota = { titulo: 'Receta', url: 'https://example.org/pan' };
      const s = new DiaryState();
      s.takeShared();
      return s;
    };

    it('waits in the dialog and saves as a link note, then reads the diary again', async () => {
      const s = open();
      expect(planningState.sharedNota).toBeNull();
      s.link!.titulo = ' Pan casero ';
      await s.saveLink();
      expect(s.link).toBeNull();
      expect(called('add_note')).toEqual([{ text: '[Pan casero](https://example.org/pan)', ambito: null }]);
      expect(names().slice(-3)).toEqual(['list_activity', 'list_hitos', 'get_setting']);
    });

    it('saves nothing with a blank title, and stays open with the reason when refused', async () => {
      const s = open();
      s.link!.titulo = '  ';
      await s.saveLink();
      expect(names()).toEqual([]);
      s.link!.titulo = 'Receta';
      answers.set('add_note', refuse('La nota está vacía'));
      await s.saveLink();
      expect(s.link).toMatchObject({ titulo: 'Receta', error: 'La nota está vacía.', saving: false });
    });
  });
});
