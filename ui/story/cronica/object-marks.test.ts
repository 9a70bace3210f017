import { describe, expect, it } from 'vitest';
import type { ItemActividad } from '../records';
import { diaryObjectMarks, runObjects, type MarkableObject, type Milestone } from './object-marks';

let nextId = 1;
const entry = (kind: string, ts: string, fields: Partial<ItemActividad> = {}): ItemActividad => ({
  kind,
  id: nextId++,
  text: `${kind} at ${ts}`,
  ts,
  es_vuro: false,
  esfuerzo: 'media',
  ambito: null,
  minutes: null,
  ...fields,
});
const object = (id: string, otorga: unknown, ganado = true): MarkableObject => ({ id, otorga, ganado });
const hito = (kind: string, ref: string, ts: string): Milestone => ({ kind, ref, ts });

// Entry text → the ids of the objects marked on it.
const marked = (items: ItemActividad[], milestones: Milestone[], objects: MarkableObject[], nivelBase: number | null) =>
  Object.fromEntries(
    diaryObjectMarks(items, milestones, objects, nivelBase).map((m) => [m.item.text, m.objetos.map((o) => o.id)]),
  );

describe('objects placed by their milestones', () => {
  const task = entry('task', '2026-03-02 10:00:30');
  const note = entry('note', '2026-03-02 10:00:50');
  const oldTask = entry('task', '2025-01-01 08:59:00');
  const session = entry('session', '2026-03-03 09:00:00');
  const lateTask = entry('task', '2026-03-04 11:57:00');
  const items = [lateTask, session, note, task, oldTask];

  it("puts a story level's object on the entry before the global level it was reached at", () => {
    // The story began at global level 7, so its level 2 is level 8; the
    // milestone of level 2 is from long before the story.
    const milestones = [hito('nivel', '2', '2025-01-01 09:00:00'), hito('nivel', '8', '2026-03-02 10:01:00')];
    expect(marked(items, milestones, [object('compass', { por: 'nivel', n: 2 })], 7)).toEqual({
      [task.text]: ['compass'],
    });
    // Without a known start, level n is level n.
    expect(marked(items, milestones, [object('compass', [{ por: 'nivel', n: 2 }])], null)).toEqual({
      [oldTask.text]: ['compass'],
    });
  });

  it("puts an achievement's object on the work entry just before its milestone, never on a note", () => {
    const milestones = [
      hito('logro', 'map_streak', '2026-03-03 09:00:10'),
      hito('logro', 'other', '2026-03-02 10:01:00'),
    ];
    expect(marked(items, milestones, [object('map', { por: 'logro', id: 'map_streak' })], null)).toEqual({
      [session.text]: ['map'],
    });
  });

  it('places no mark when the milestone came more than two minutes after the entry, and replays nothing for it', () => {
    const milestones = [hito('nivel', '10', '2026-03-04 11:59:00'), hito('logro', 'tareas_1', '2026-03-04 11:59:01')];
    expect(marked(items, milestones, [object('boots', { por: 'nivel', n: 4 })], 7)).toEqual({
      [lateTask.text]: ['boots'],
    });
    // The replay would have put it on the first task.
    expect(marked(items, milestones, [object('rope', { por: 'logro', id: 'tareas_1' })], 7)).toEqual({});
  });
});

describe('objects placed by replaying the diary', () => {
  // With no milestones (they stay on the device that recorded them): 5 XP a
  // mission, 1 any other entry; level 2 at 5 XP, level 3 at 15.
  const items = [
    entry('task', '2026-01-01 09:00:00', { es_vuro: true, text: 'first mission' }), // 5 XP: level 2, one mission
    entry('note', '2026-01-01 09:30:00', { text: 'a note' }),
    entry('task', '2026-01-01 10:00:00', { text: 'task 1' }), // 6
    entry('session', '2026-01-01 11:00:00', { text: 'session 1' }), // 7, one other
    entry('task', '2026-01-01 12:00:00', { text: 'task 2' }), // 8
    entry('event', '2026-01-01 13:00:00', { text: 'event 1' }), // 9, two others
    entry('task', '2026-01-02 09:00:00', { es_vuro: true, text: 'second mission' }), // 14
    entry('animo', '2026-01-02 09:10:00', { text: 'a mood' }),
    entry('trabajo', '2026-01-02 09:20:00', { text: 'a stretch' }), // 15: level 3, three others
    entry('task', '2026-01-02 10:00:00', { text: 'task 3' }), // 16
  ].reverse(); // as the chronicle answers: newest first

  const objects = [
    object('canteen', { por: 'nivel', n: 1 }), // true from the start: never crosses
    object('compass', { por: 'nivel', n: 2 }),
    object('boots', { por: 'nivel', n: 3 }),
    object('flag', { por: 'logro', id: 'montana__primera_mision' }),
    object('gem', { por: 'logro', id: 'misiones_2' }),
    object('cup', { por: 'logro', id: 'eventos_2' }),
    object('pick', { por: 'logro', id: 'tareas_3' }),
    object('map', { por: 'logro', id: 'map_streak' }), // nothing the replay counts
    object('lantern', { por: 'fecha', desde: '12-01', hasta: '01-31' }),
    object('clover', { por: 'azar', prob: 0.5 }),
    object('bell', [
      { por: 'nivel', n: 2 },
      { por: 'camino', id: 'creek' },
    ]),
    object('hat', { por: 'nivel', n: 2 }, false), // not earned now
  ];

  it('marks each object where its condition first holds; chance, dates and the rest are never placed', () => {
    expect(marked(items, [], objects, null)).toEqual({
      'first mission': ['compass', 'flag'],
      'event 1': ['cup'],
      'second mission': ['gem'],
      'a stretch': ['boots'],
      'task 3': ['pick'],
    });
  });

  it('replays only what no milestone placed', () => {
    const milestones = [hito('nivel', '3', '2026-01-01 12:01:00')];
    expect(
      marked(
        items,
        milestones,
        [object('boots', { por: 'nivel', n: 3 }), object('compass', { por: 'nivel', n: 2 })],
        null,
      ),
    ).toEqual({
      'first mission': ['compass'],
      'task 2': ['boots'],
    });
  });

  it('answers the entries oldest first', () => {
    expect(diaryObjectMarks(items, [], objects, null).map((m) => m.item.text)).toEqual([
      'first mission',
      'event 1',
      'second mission',
      'a stretch',
      'task 3',
    ]);
  });
});

describe('a merged run of entries', () => {
  it('shows the objects of all its entries, each once, in order', () => {
    const [a, b, c] = ['a', 'b', 'c'].map((id) => ({ id }));
    expect(runObjects([[a, b], [], [b, c]])).toEqual([a, b, c]);
  });
});
