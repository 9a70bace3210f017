import { describe, expect, it } from 'vitest';
import { tasksClean } from './records';
import { tarea } from './testing';

describe('a cleared task list', () => {
  it.each([
    ['only postponed tasks open', [tarea(1, { pospuesta: true }), tarea(2, { done: true })], true],
    ['an open task beside done ones', [tarea(1, { done: true }), tarea(2)], false],
    ['a task not for today', [tarea(1, { ambito: 'Mañana' })], false],
    ['nothing', [], true],
  ])('with %s: %s', (_, list, clean) => expect(tasksClean(list)).toBe(clean));
});
