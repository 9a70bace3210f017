// The page's one read of the task list, shared by Inicio, Tareas, the counts
// of today's finished work and the auto-postponing, and the one way a task is
// marked done or open again. It sits below everything that shows or finishes
// a task, so the engine, the reminders and the Tareas screen all reach it
// without reaching one another.

import { invoke } from '$base/invoke';
import { keepUnchanged } from './paging';
import type { Tarea } from './records';
import { SharedList } from './shared-list.svelte';

export type TaskList = SharedList<Tarea[]>;

export function createTaskList(): TaskList {
  return new SharedList(
    () => invoke<Tarea[]>('list_tasks'),
    (shown, next) => keepUnchanged(shown ?? [], next, (t) => t.id),
  );
}

// The page's one list.
export const taskList = createTaskList();

// Marks a task done, or open again, and reads the list at once, so today's
// counts do not wait for an award that may fail or never come. That read is
// the list's read for the tick, so a screen that reads the list again after
// this change may take it (`TareasState.finish`).
export async function setTaskDone(id: number, done: boolean): Promise<void> {
  await invoke('set_done', { id, done });
  void taskList.load().catch(() => {});
}
