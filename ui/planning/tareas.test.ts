import { describe, expect, it } from 'vitest';
import type { Horario } from './records';
import { drawnOrder, notTodayGroups, pendingGroups, scopeOffToday, taskLists, tasksShown } from './tareas';
import { tarea } from './testing';

const WED = 3;
const noon = { minuteOfDay: 12 * 60, weekday: WED };

function horario(id: number, nombre: string, dias: object | string, color = '#3b82f6'): Horario {
  return { id, nombre, dias: typeof dias === 'string' ? dias : JSON.stringify(dias), color };
}
const manana = horario(1, 'Mañana', { '3': { i: '08:00', f: '11:00' } }, '#f59e0b');
const tarde = horario(2, 'Tarde', { '3': { i: '13:00', f: '18:00' } }, '#10b981');
const finde = horario(3, 'Finde', { '0': { i: '09:00', f: '20:00' }, '6': { i: '09:00', f: '20:00' } });
const casa = horario(4, 'Casa', '{}');
const HORARIOS = [manana, tarde, finde, casa];

describe('scopeOffToday', () => {
  it.each([
    ['a slot that ended an hour ago', 'Mañana', true],
    ['a slot still to come', 'Tarde', false],
    ['days, but none today', 'Finde', true],
    ['a plain label', 'Casa', false],
    ['a name no schedule has', 'Gimnasio', false],
    ['no scope', null, false],
  ])('%s', (_, ambito, off) => expect(scopeOffToday(ambito, HORARIOS, noon)).toBe(off));
});

describe('the three lists', () => {
  const tasks = [
    tarea(1, { ambito: 'Mañana' }),
    tarea(2, { ambito: 'Mañana', prioridad: true }),
    tarea(3, { pospuesta: true }),
    tarea(4),
    tarea(5, { prioridad: true }),
    tarea(6, { es_vuro: true, ambito: 'Finde' }),
    tarea(7, { done: true }),
    tarea(8, { ambito: 'Finde' }),
  ];

  it('puts each open task in one list, the mission and priority tasks first', () => {
    const lists = taskLists(tasks, HORARIOS, noon);
    expect(lists.pending.map((t) => t.id)).toEqual([2, 5, 4]);
    expect(lists.postponed.map((t) => t.id)).toEqual([3]);
    expect(lists.notToday.map((t) => t.id)).toEqual([6, 1, 8]);
  });

  it('lets a postponed task come back on the next day without any command', () => {
    const lists = taskLists([tarea(3, { pospuesta: false })], HORARIOS, noon);
    expect(lists.pending.map((t) => t.id)).toEqual([3]);
  });
});

describe('groups', () => {
  const pending = [
    tarea(1, { ambito: 'Tarde' }),
    tarea(2),
    tarea(3, { ambito: 'Mañana' }),
    tarea(4, { ambito: 'Gimnasio' }),
  ];
  const shape = (groups: ReturnType<typeof pendingGroups>) => groups?.map((g) => [g.nombre, g.tasks.map((t) => t.id)]);

  it('keeps a flat list while no task names a schedule', () => {
    expect(pendingGroups([tarea(1), tarea(2, { ambito: 'Gimnasio' })], HORARIOS, null)).toBeNull();
    expect(pendingGroups(pending, [], null)).toBeNull();
  });

  it('puts the current slot first and Others last when the current slot has tasks', () => {
    expect(shape(pendingGroups(pending, HORARIOS, 'Tarde'))).toEqual([
      ['Tarde', [1]],
      ['Mañana', [3]],
      [null, [2, 4]],
    ]);
  });

  it('puts Others first otherwise', () => {
    expect(shape(pendingGroups(pending, HORARIOS, 'Finde'))).toEqual([
      [null, [2, 4]],
      ['Mañana', [3]],
      ['Tarde', [1]],
    ]);
  });

  it('keeps a task under an empty name with the tasks of no schedule, once', () => {
    const unnamed = horario(7, '', { '3': { i: '00:00', f: '23:59' } });
    expect(
      shape(pendingGroups([tarea(5, { ambito: '' }), tarea(1, { ambito: 'Tarde' })], [...HORARIOS, unnamed], null)),
    ).toEqual([
      [null, [5]],
      ['Tarde', [1]],
    ]);
  });

  it('groups the not-today card in schedule order, a repeated name with its first colour', () => {
    const twice = [...HORARIOS, horario(9, 'Mañana', '{}', '#000000')];
    const groups = notTodayGroups([tarea(8, { ambito: 'Finde' }), tarea(1, { ambito: 'Mañana' })], twice);
    expect(groups.map((g) => [g.nombre, g.color, g.tasks.map((t) => t.id)])).toEqual([
      ['Mañana', '#f59e0b', [1]],
      ['Finde', '#3b82f6', [8]],
    ]);
  });
});

describe('the rows drawn', () => {
  // Pending 1 (Tarde), 2, 4 (Others); postponed 3; not today 8 (Finde), 6 (Mañana).
  const tasks = [
    tarea(1, { ambito: 'Tarde' }),
    tarea(2),
    tarea(3, { pospuesta: true }),
    tarea(4),
    tarea(6, { ambito: 'Mañana' }),
    tarea(8, { ambito: 'Finde' }),
  ];
  const lists = taskLists(tasks, HORARIOS, noon);
  const grouped = pendingGroups(lists.pending, HORARIOS, 'Tarde');
  const off = notTodayGroups(lists.notToday, HORARIOS);
  const ids = (ts: readonly { id: number }[]) => ts.map((t) => t.id);
  const shape = (limit: number, groups: typeof grouped) => {
    const s = tasksShown(lists, groups, off, limit);
    return {
      pending: groups ? s.groups!.map((g) => [g.group.nombre, ids(g.rows)]) : ids(s.pending),
      postponed: ids(s.postponed),
      off: s.offGroups.map((g) => [g.group.nombre, ids(g.rows)]),
      total: s.total,
    };
  };

  it.each([
    [
      2,
      {
        pending: [
          ['Tarde', [1]],
          [null, [2]],
        ],
        postponed: [],
        off: [],
        total: 6,
      },
    ],
    [
      4,
      {
        pending: [
          ['Tarde', [1]],
          [null, [2, 4]],
        ],
        postponed: [3],
        off: [],
        total: 6,
      },
    ],
    [
      5,
      {
        pending: [
          ['Tarde', [1]],
          [null, [2, 4]],
        ],
        postponed: [3],
        off: [['Mañana', [6]]],
        total: 6,
      },
    ],
    [
      60,
      {
        pending: [
          ['Tarde', [1]],
          [null, [2, 4]],
        ],
        postponed: [3],
        off: [
          ['Mañana', [6]],
          ['Finde', [8]],
        ],
        total: 6,
      },
    ],
  ])('grouped, a limit of %i', (limit, drawn) => expect(shape(limit, grouped)).toEqual(drawn));

  it.each([
    [2, { pending: [1, 2], postponed: [], off: [], total: 6 }],
    [4, { pending: [1, 2, 4], postponed: [3], off: [], total: 6 }],
  ])('flat, a limit of %i', (limit, drawn) => expect(shape(limit, null)).toEqual(drawn));

  it("keeps each group's every task for the group's own actions", () => {
    const s = tasksShown(lists, grouped, off, 2);
    expect(ids(s.groups![1].group.tasks)).toEqual([2, 4]);
  });

  // Drawing a task's position plus one row draws it: the screen grows its
  // window that far to bring a task just added into view.
  it.each([1, 2, 3, 4, 6, 8])('draws task %i within its position', (id) => {
    for (const groups of [grouped, null]) {
      const at = drawnOrder(lists, groups, off).indexOf(id);
      expect(at).not.toBe(-1);
      const s = tasksShown(lists, groups, off, at + 1);
      const drawn = [
        ...(s.groups ?? []).flatMap((g) => g.rows),
        ...s.pending,
        ...s.postponed,
        ...s.offGroups.flatMap((g) => g.rows),
      ];
      expect(ids(drawn)).toContain(id);
      expect(drawn).toHaveLength(at + 1);
    }
  });

  it('has no position for a task in none of the lists', () => {
    expect(drawnOrder(lists, grouped, off)).not.toContain(99);
  });

  it('lists every task in the order drawn', () => {
    for (const groups of [grouped, null]) {
      const s = tasksShown(lists, groups, off, 60);
      const drawn = [
        ...(s.groups ?? []).flatMap((g) => g.rows),
        ...s.pending,
        ...s.postponed,
        ...s.offGroups.flatMap((g) => g.rows),
      ];
      expect(drawnOrder(lists, groups, off)).toEqual(ids(drawn));
    }
  });
});
