// What the Tareas screen does to a task, over the page's one task list. The
// screen keeps only its menus and forms.

import { goto } from '$app/navigation';
import { invoke } from '$base/invoke';
import { bumpNotifTick } from '$base/ui-state.svelte';
import { awardAndCheckLogros } from '$story/rewards';
import { askForSession, changeEngineTask, engineState, finishTask, offerTask } from './engine.svelte';
import { horariosRead } from './horarios-state.svelte';
import { planningState } from './planning-state.svelte';
import type { Tarea } from './records';
import { ScreenLine } from './screen-line.svelte';
import { setTaskDone, taskList, type TaskList } from './task-list.svelte';

// The edit form's fields; the effort and scope are the task's as it was.
export interface TaskEdit {
  id: number;
  text: string;
  minutes: number | null;
  esfuerzo: string;
  ambito: string | null;
}

// The edit form's minutes field, whose range update_task keeps.
export const EDIT_MINUTES = { min: 1, max: 240 } as const;

// A task from another device or an older backup may hold minutes out of that
// range, which the browser would refuse to send: the form opens on them as
// saving stores them.
export function editOf(t: Tarea): TaskEdit {
  const minutes = Math.min(Math.max(t.duracion_est, EDIT_MINUTES.min), EDIT_MINUTES.max);
  return { id: t.id, text: t.text, minutes, esfuerzo: t.esfuerzo, ambito: t.ambito };
}

const isEngineTask = (id: number) => engineState.task?.id === id;

// Postponing or deleting the engine's task goes through the engine, which
// records its running stretch and lets it go.
const viaEngine = (id: number, step: () => Promise<unknown>) => (isEngineTask(id) ? changeEngineTask(step) : step());

const defer = (t: Tarea) => viaEngine(t.id, () => invoke('defer_task', { id: t.id }));

// A postponed task is woken first; a refused wake-up holds nothing back.
async function wakeQuietly(t: Tarea) {
  if (t.pospuesta) await invoke('undefer_task', { id: t.id }).catch(() => {});
}

// The Tareas screen for one showing: its error line and the day review. Every
// action reads the list again once it went through; a refused one shows why
// and reads nothing.
export class TareasState {
  readonly line: ScreenLine;
  review: { list: Tarea[]; index: number } | null = $state(null);
  private schedulesIn = $state(false);

  constructor(readonly list: TaskList = taskList) {
    this.line = new ScreenLine(() => this.list.load());
  }

  get tasks(): Tarea[] {
    return this.list.value ?? [];
  }

  get error(): string {
    return this.line.error;
  }

  // Whether the lists are drawn: once the task list is read and the
  // schedules they are grouped by are in (or failed to come), so that they
  // are not drawn flat and again in their groups a moment later.
  get ready(): boolean {
    return this.list.value !== null && this.schedulesIn;
  }

  get engineBusy(): boolean {
    return engineState.phase === 'active' || engineState.phase === 'released';
  }

  isEngineTask(t: Tarea): boolean {
    return isEngineTask(t.id);
  }

  // From the screen's script: read on opening and at every tick.
  follow(): void {
    this.list.follow(this.line.fail);
    void this.waitForSchedules();
  }

  async waitForSchedules(): Promise<void> {
    await horariosRead();
    this.schedulesIn = true;
  }

  // The engine's task is finished by the engine: once, with its work time and
  // award. Marking it done reads the list again (today's counts), and the
  // screen takes that read rather than asking for a third after the award's.
  finish(t: Tarea): Promise<boolean> {
    const reread = () => this.list.refresh();
    if (isEngineTask(t.id)) return this.line.act(finishTask, reread);
    return this.line.act(async () => {
      await setTaskDone(t.id, true);
      // The task stays done; only the award would be missing.
      await (t.es_vuro ? awardAndCheckLogros('mision') : awardAndCheckLogros('task', t.esfuerzo)).catch(() => {});
    }, reread);
  }

  wake(t: Tarea): Promise<boolean> {
    return this.line.act(() => invoke('undefer_task', { id: t.id }));
  }

  postpone(t: Tarea): Promise<boolean> {
    return this.line.act(() => defer(t));
  }

  // The effort the task already has sends nothing.
  async chooseEffort(t: Tarea, esfuerzo: string): Promise<boolean> {
    if (esfuerzo === t.esfuerzo) return false;
    return this.line.act(() => invoke('set_esfuerzo', { id: t.id, esfuerzo }));
  }

  // `ambito` null: "Others".
  chooseScope(t: Tarea, ambito: string | null): Promise<boolean> {
    return this.line.act(() => invoke('set_ambito', { kind: 'task', id: t.id, ambito }));
  }

  remove(t: Tarea): Promise<boolean> {
    return this.line.act(() => viaEngine(t.id, () => invoke('delete_task', { id: t.id })));
  }

  // A blank text saves nothing; the effort goes back as the task had it.
  async saveEdit(e: TaskEdit): Promise<boolean> {
    const text = e.text.trim();
    if (text === '') return false;
    return this.line.act(() => invoke('update_task', { id: e.id, text, esfuerzo: e.esfuerzo, duracionEst: e.minutes }));
  }

  // The note first: when it is refused the task stays.
  async toNote(e: TaskEdit): Promise<boolean> {
    const text = e.text.trim();
    if (text === '') return false;
    return this.line.act(async () => {
      await invoke('add_note', { text, ambito: e.ambito });
      await viaEngine(e.id, () => invoke('delete_task', { id: e.id }));
    });
  }

  // The event form of the root layout takes it from here.
  toEvent(e: TaskEdit): boolean {
    const text = e.text.trim();
    if (text === '') return false;
    planningState.convertTask = { id: e.id, text, ambito: e.ambito };
    return true;
  }

  // Goes to Inicio only once the mission changed.
  async star(t: Tarea): Promise<void> {
    const ok = await this.line.act(async () => {
      await wakeQuietly(t);
      await (t.es_vuro ? invoke('clear_vuro') : invoke('set_vuro', { id: t.id }));
    });
    if (!ok) return;
    bumpNotifTick();
    await goto('/');
  }

  // Readies the task on Inicio: a session for the mission, an offer for any
  // other. Not while the engine is on a task.
  async stage(t: Tarea): Promise<void> {
    if (this.engineBusy) return;
    await wakeQuietly(t);
    if (t.es_vuro) askForSession(t.id);
    else offerTask(t);
    await goto('/');
  }

  postponeAll(pending: readonly Tarea[]): Promise<boolean> {
    const held = pending.some((t) => isEngineTask(t.id));
    const all = () => invoke('defer_all_tasks');
    return this.line.act(held ? () => changeEngineTask(all) : all);
  }

  // One after another in the group's order; the first refusal stops the rest.
  postponeGroup(tasks: readonly Tarea[]): Promise<boolean> {
    return this.line.act(async () => {
      for (const t of tasks) await defer(t);
    });
  }

  // The day review walks a snapshot of the pending tasks, the mission apart.
  openReview(pending: readonly Tarea[]): void {
    this.review = { list: pending.filter((t) => !t.es_vuro), index: 0 };
  }

  // Postpones the task on show and moves on, also when the postponing is refused.
  async reviewNotToday(): Promise<void> {
    const r = this.review;
    if (!r || r.index >= r.list.length) return;
    await this.line.act(() => defer(r.list[r.index]));
    if (this.review === r) r.index += 1;
  }

  reviewKeep(): void {
    if (this.review) this.review.index += 1;
  }

  closeReview(): void {
    this.review = null;
  }
}
