import { describe, expect, it } from 'vitest';
import { sameRecord } from '$base/same';
import { grownLimit, keepUnchanged, PAGE_ROWS, RowBudget, SCREEN_ROWS } from './paging';

describe('growing a list', () => {
  it.each([
    [PAGE_ROWS, 10 * PAGE_ROWS, 2 * PAGE_ROWS],
    [PAGE_ROWS, PAGE_ROWS + 5, PAGE_ROWS + 5],
    // A list that shrank under the limit keeps a page drawn for when it grows back.
    [3 * PAGE_ROWS, 7, PAGE_ROWS],
    [PAGE_ROWS, 0, PAGE_ROWS],
    // A screenful grows to the first page, a part of a page to the next whole one.
    [SCREEN_ROWS, 10 * PAGE_ROWS, PAGE_ROWS],
    [PAGE_ROWS + 23, 10 * PAGE_ROWS, 2 * PAGE_ROWS],
  ])('from %i with %i rows: %i', (limit, total, next) => expect(grownLimit(limit, total)).toBe(next));
});

describe('handing out rows', () => {
  const days = [
    { day: 'd1', rows: [1, 2, 3] },
    { day: 'd2', rows: [4] },
    { day: 'd3', rows: [5, 6] },
  ];
  it.each([
    [0, []],
    [2, [['d1', [1, 2]]]],
    [3, [['d1', [1, 2, 3]]]],
    [
      5,
      [
        ['d1', [1, 2, 3]],
        ['d2', [4]],
        ['d3', [5]],
      ],
    ],
    [
      99,
      [
        ['d1', [1, 2, 3]],
        ['d2', [4]],
        ['d3', [5, 6]],
      ],
    ],
    [-1, []],
  ])('a limit of %i draws %j', (limit, drawn) => {
    const shown = new RowBudget(limit).groups(days, (d) => d.rows);
    expect(shown.map((g) => [g.group.day, g.rows])).toEqual(drawn);
    // The group handed back is the whole one.
    for (const g of shown) expect(g.group).toBe(days.find((d) => d.day === g.group.day));
  });

  it('runs on through lists and groups in the order they are asked for', () => {
    const take = new RowBudget(4);
    expect(take.rows(['a', 'b'])).toEqual(['a', 'b']);
    expect(take.groups([{ rows: [] }, { rows: ['c'] }], (g) => g.rows).map((g) => g.rows)).toEqual([['c']]);
    expect(take.rows(['d', 'e'])).toEqual(['d']);
    expect(take.rows(['f'])).toEqual([]);
  });
});

describe('keeping unchanged rows', () => {
  const task = (id: number, text: string, extra: Record<string, unknown> = {}) => ({
    id,
    text,
    done: false,
    ambito: null,
    ...extra,
  });

  it.each([
    [task(1, 'a'), task(1, 'a'), true],
    [task(1, 'a'), task(1, 'b'), false],
    [task(1, 'a', { ids: [1, 2] }), task(1, 'a', { ids: [1, 2] }), true],
    [task(1, 'a', { ids: [1, 2] }), task(1, 'a', { ids: [1, 3] }), false],
    [task(1, 'a', { ids: [1, 2] }), task(1, 'a', { ids: [1] }), false],
    [task(1, 'a'), task(1, 'a', { extra: 1 }), false],
    // Same count of fields, one missing on each side.
    [{ id: 1, a: undefined }, { id: 1, b: undefined }, false],
    [{ id: 1, ambito: null }, { id: 1, ambito: undefined }, false],
    [{ id: 1, o: { x: 1 } }, { id: 1, o: { x: 1 } }, false],
  ])('sameRecord(%j, %j) is %s', (a, b, same) => expect(sameRecord(a, b)).toBe(same));

  it('gives back the earlier object of each unchanged row, the new one of each changed or new row, in the new order', () => {
    const before = [task(1, 'a'), task(2, 'b'), task(3, 'c')];
    const after = [task(4, 'd'), task(3, 'c'), task(2, 'B'), task(1, 'a')];
    const kept = keepUnchanged(before, after, (t) => t.id);
    expect(kept).toEqual(after);
    expect(kept[0]).toBe(after[0]);
    expect(kept[1]).toBe(before[2]);
    expect(kept[2]).toBe(after[2]);
    expect(kept[3]).toBe(before[0]);
  });

  it('reuses nothing for a key the earlier list held twice', () => {
    const before = [task(1, 'a'), task(1, 'a')];
    const after = [task(1, 'a')];
    expect(keepUnchanged(before, after, (t) => t.id)[0]).toBe(after[0]);
  });

  it.each([
    ['nothing changed', [task(1, 'a'), task(2, 'b')], true],
    ['a row changed', [task(1, 'a'), task(2, 'B')], false],
    ['the order changed', [task(2, 'b'), task(1, 'a')], false],
    ['a row added', [task(1, 'a'), task(2, 'b'), task(3, 'c')], false],
    ['a row gone', [task(1, 'a')], false],
  ])('gives back the previous list itself only when %s', (_, after, same) => {
    const before = [task(1, 'a'), task(2, 'b')];
    const kept = keepUnchanged(before, after, (t) => t.id);
    expect(kept === before).toBe(same);
    expect(kept).toEqual(after);
  });
});
