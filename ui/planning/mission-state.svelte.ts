// Inicio for one showing: the day's mission and what is done to it, the small
// tasks to choose it from, the routine due now, and the focus session's host.
// The task and routine lists are the shared ones; what Inicio shows of them
// waits for its own first read, so that the reminders never count a list read
// before the schedules were.

import { onMount, untrack } from 'svelte';
import { interfaceClock } from '$base/clock.svelte';
import { errorText, invoke } from '$base/invoke';
import { bumpNotifTick, refreshTicks, uiState } from '$base/ui-state.svelte';
import { awardAndCheckLogros } from '$story/rewards';
import { engineState, resetEngine, setEngineChangeHandler, suggestTask, takeSessionRequest } from './engine.svelte';
import { loadHorarios, horariosState } from './horarios-state.svelte';
import { pickCandidates, pickClock } from './inicio';
import { planningState } from './planning-state.svelte';
import type { MisionDia, Rutina, Tarea } from './records';
import type { InsistLevel } from './reminders/rules';
import { loadInsistLevel, writeInsistLevel } from './reminders/state.svelte';
import { attendRoutine, routineList, type RoutineList } from './routines-state.svelte';
import { checkEnd, leaveSession, restoreSession, sessionState, setSessionHost, startSession } from './session.svelte';
import { setTaskDone, taskList, type TaskList } from './task-list.svelte';

export class InicioState {
  error = $state('');
  // Undefined until the first answer, null without a mission.
  mission: MisionDia | null | undefined = $state(undefined);
  tuneOpen = $state(false);
  private shown = $state({ tasks: false, routines: false });

  constructor(
    readonly tasksList: TaskList = taskList,
    readonly routinesList: RoutineList = routineList,
  ) {}

  // Null until Inicio's first read answered.
  get tasks(): Tarea[] | null {
    return this.shown.tasks ? this.tasksList.value : null;
  }

  get routines(): Rutina[] | null {
    return this.shown.routines ? this.routinesList.value : null;
  }

  get current(): MisionDia | null {
    return this.mission ?? null;
  }

  // The minute changes the list only when it ends a slot.
  private readonly pickClock = $derived(
    pickClock(horariosState.horarios, interfaceClock.minuteOfDay, interfaceClock.weekday),
  );

  readonly candidates = $derived.by(() => {
    if (this.tasks === null) return [];
    void this.pickClock;
    return pickCandidates(this.tasks, {
      horarios: horariosState.horarios,
      actual: horariosState.actual,
      nowMin: untrack(() => interfaceClock.minuteOfDay),
      weekday: interfaceClock.weekday,
    });
  });

  showError = (text: string): void => {
    this.error = text;
  };

  fail = (e: unknown): void => this.showError(errorText(e));

  // A refused read shows why and keeps what Inicio showed.
  private async show(list: 'tasks' | 'routines', read: () => Promise<unknown>): Promise<boolean> {
    try {
      await read();
      this.shown[list] = true;
      return true;
    } catch (e) {
      this.fail(e);
      return false;
    }
  }

  loadTasks(): Promise<boolean> {
    return this.show('tasks', () => this.tasksList.load());
  }

  loadRoutines(): Promise<boolean> {
    return this.show('routines', () => this.routinesList.load());
  }

  // The first count waits for the schedules, so that the daily reminder
  // never counts a task whose schedule has no slot today. A priority task
  // is offered at once.
  async openTasks(): Promise<void> {
    const ok = await this.show('tasks', async () => {
      await loadHorarios();
      await this.tasksList.load();
    });
    if (ok && this.candidates.some((t) => t.prioridad) && engineState.phase === 'idle') void suggestTask();
  }

  // What the tick reads, with every other part that shows the same lists.
  refreshAll(): void {
    void this.show('tasks', () => this.tasksList.refresh());
    void this.loadMission();
    void this.show('routines', () => this.routinesList.refresh());
  }

  async loadMission(): Promise<void> {
    try {
      this.mission = await invoke<MisionDia | null>('get_vuro');
    } catch (e) {
      this.fail(e);
    }
  }

  // From the pick list, or from the engine's offer, which lets go of it first.
  async makeMission(task: Tarea, fromOffer = false): Promise<void> {
    try {
      if (fromOffer) resetEngine();
      await invoke('set_vuro', { id: task.id });
      await this.loadMission();
      await this.loadTasks();
      bumpNotifTick();
      this.tuneOpen = true;
    } catch (e) {
      this.fail(e);
    }
  }

  // A refused finish or removal leaves the card as it was, with the reason
  // on the error line.
  async finishMission(): Promise<boolean> {
    const mission = this.current;
    if (!mission) return false;
    try {
      await setTaskDone(mission.id, true);
      await awardAndCheckLogros('mision');
      await this.loadMission();
      await this.loadTasks();
      bumpNotifTick();
      return true;
    } catch (e) {
      this.fail(e);
      return false;
    }
  }

  async removeMission(): Promise<void> {
    try {
      await invoke('clear_vuro');
      await this.loadMission();
      await this.loadTasks();
      bumpNotifTick();
    } catch (e) {
      this.fail(e);
    }
  }

  // An unchanged first step sends nothing.
  async saveFirstStep(text: string): Promise<void> {
    const mission = this.current;
    if (!mission || text === (mission.primer_paso ?? '')) return;
    try {
      await invoke('set_first_step', { id: mission.id, step: text });
      await this.loadMission();
    } catch (e) {
      this.fail(e);
    }
  }

  // The card sends the empty text to clear the intention already set.
  async setIntention(value: string): Promise<void> {
    const mission = this.current;
    if (!mission) return;
    try {
      await invoke('set_intencion', { id: mission.id, intencion: value });
      await this.loadMission();
    } catch (e) {
      this.fail(e);
    }
  }

  setInsist(level: InsistLevel): void {
    writeInsistLevel(level).catch(this.fail);
  }

  async attend(r: Rutina): Promise<void> {
    try {
      await attendRoutine(r);
      await this.loadRoutines();
      bumpNotifTick();
    } catch (e) {
      this.fail(e);
    }
  }

  // A session asked for a task ("!!!" in the composer, a mission's ▶ in
  // Tareas) starts on that task once it is the mission on show, never on the
  // mission shown from before it: the mission is loaded again, and when that
  // answer still names another task the request lapses. A round on show
  // takes the request and ignores it.
  private reload: { taskId: number; answered: boolean } | null = null;

  answerSessionRequest(): void {
    const wanted = engineState.requestSession;
    if (wanted === null) return;
    const shown = this.current;
    const lapsed = this.reload?.taskId === wanted && this.reload.answered;
    if (sessionState.running || shown?.id === wanted || lapsed) {
      takeSessionRequest();
      this.reload = null;
      if (!sessionState.running && shown?.id === wanted) startSession();
      return;
    }
    // An answer asked for earlier may still bring the mission before; only
    // this load's answer decides.
    if (this.reload?.taskId === wanted) return;
    const asked = { taskId: wanted, answered: false };
    this.reload = asked;
    void this.loadMission().finally(() => {
      asked.answered = true;
      this.answerSessionRequest();
    });
  }

  // From the screen's script: the loads at opening, the reloads at every
  // tick, the session asked for elsewhere, and what the frame mirrors of the
  // session; all of it ends when the screen is left.
  connect(): void {
    let opened = false;
    $effect(() => {
      void refreshTicks.tick;
      if (opened) untrack(() => this.refreshAll());
    });

    // A session asked for elsewhere, once the first mission load has answered.
    $effect(() => {
      if (engineState.requestSession === null || this.mission === undefined) return;
      void sessionState.running;
      this.answerSessionRequest();
    });

    $effect(() => {
      uiState.sessionActive = sessionState.running;
      planningState.tareaSesion = sessionState.running && !sessionState.finished ? (this.current?.text ?? '') : '';
    });

    onMount(() => {
      opened = true;
      setSessionHost({ mission: () => this.current, loadMission: () => this.loadMission(), showError: this.showError });
      setEngineChangeHandler(() => {
        void this.loadTasks();
        void this.loadMission();
      });
      void this.openTasks();
      void this.loadMission();
      void restoreSession();
      void this.loadRoutines();
      void loadInsistLevel();
      const visible = () => document.visibilityState === 'visible' && checkEnd();
      document.addEventListener('visibilitychange', visible);
      return () => {
        document.removeEventListener('visibilitychange', visible);
        setEngineChangeHandler(null);
        setSessionHost(null);
        leaveSession();
        uiState.sessionActive = false;
        planningState.tareaSesion = '';
      };
    });
  }
}
