// The scene's clocks: the 450 ms frame clock, the hour, the occasional
// events and the obstacles that come and go. Each one runs only while the
// view has switched it on, and `stop` ends every one of them, so nothing of
// the scene keeps ticking once it is gone or while the page is hidden.

import { ephemeralWaitMs, FRAME_MS, type Obstacle } from './geometry';
import { eventDelayMs, type SceneEvent } from './events';
import { localHour } from './context';

export const HOUR_MS = 30_000;

export interface RunnerClock {
  random: () => number;
  now: () => Date;
}

export type HourMode = 'off' | 'once' | 'on';

// `E` is the event as the view keeps it: anything that says how long it lasts.
export class SceneRunner<E extends Pick<SceneEvent, 'durationMs'> = SceneEvent> {
  frame = $state(0);
  hora: number = $state(0);
  event: E | null = $state.raw(null);
  // The ephemeral obstacles showing now: piece index to when each showed (ms).
  ephemeral: ReadonlyMap<number, number> = $state.raw(new Map());

  #clock: RunnerClock;
  #frameTimer: ReturnType<typeof setInterval> | null = null;
  #hourTimer: ReturnType<typeof setInterval> | null = null;
  #drawTimer: ReturnType<typeof setTimeout> | null = null;
  #endTimer: ReturnType<typeof setTimeout> | null = null;
  #draw: (() => E | null) | null = null;
  #obstacleTimers = new Map<number, ReturnType<typeof setTimeout>>();

  constructor(clock: RunnerClock = { random: Math.random, now: () => new Date() }) {
    this.#clock = clock;
    this.hora = localHour(clock.now());
  }

  setFrameClock(on: boolean): void {
    if (on === (this.#frameTimer !== null)) return;
    if (on) this.#frameTimer = setInterval(() => (this.frame += 1), FRAME_MS);
    else {
      clearInterval(this.#frameTimer as ReturnType<typeof setInterval>);
      this.#frameTimer = null;
    }
  }

  // "once" reads the hour now and keeps no timer; "on" also re-reads it every 30 s.
  setHourClock(mode: HourMode): void {
    if (this.#hourTimer !== null) clearInterval(this.#hourTimer);
    this.#hourTimer = null;
    if (mode === 'off') return;
    this.hora = localHour(this.#clock.now());
    if (mode === 'on') this.#hourTimer = setInterval(() => (this.hora = localHour(this.#clock.now())), HOUR_MS);
  }

  // With a draw, an event is drawn 30 to 90 s from now and after each event;
  // a draw that finds nothing waits for the next all the same. Without one,
  // nothing is drawn and an event on its way is taken away.
  setEvents(draw: (() => E | null) | null): void {
    const wasOn = this.#draw !== null;
    this.#draw = draw;
    if (draw === null) {
      this.#clearEventTimers();
      this.event = null;
    } else if (!wasOn) this.#scheduleDraw();
  }

  #scheduleDraw(): void {
    this.#drawTimer = setTimeout(() => {
      this.#drawTimer = null;
      const event = this.#draw?.() ?? null;
      if (event === null) {
        this.#scheduleDraw();
        return;
      }
      this.event = event;
      this.#endTimer = setTimeout(() => {
        this.#endTimer = null;
        this.event = null;
        this.#scheduleDraw();
      }, event.durationMs);
    }, eventDelayMs(this.#clock.random));
  }

  #clearEventTimers(): void {
    if (this.#drawTimer !== null) clearTimeout(this.#drawTimer);
    if (this.#endTimer !== null) clearTimeout(this.#endTimer);
    this.#drawTimer = this.#endTimer = null;
  }

  // The obstacles that come and go, each with its own wait and crossing,
  // started afresh; null stops them all and hides them.
  setEphemeral(obstacles: ReadonlyArray<{ index: number; obstacle: Obstacle }> | null): void {
    for (const timer of this.#obstacleTimers.values()) clearTimeout(timer);
    this.#obstacleTimers.clear();
    this.ephemeral = new Map();
    // One that takes no time to cross never shows: it would only spin its timer.
    for (const { index, obstacle } of obstacles ?? []) if (obstacle.duracion > 0) this.#waitObstacle(index, obstacle);
  }

  #waitObstacle(index: number, obstacle: Obstacle): void {
    this.#obstacleTimers.set(
      index,
      setTimeout(
        () => {
          this.ephemeral = new Map(this.ephemeral).set(index, this.#clock.now().getTime());
          this.#obstacleTimers.set(
            index,
            setTimeout(() => {
              const next = new Map(this.ephemeral);
              next.delete(index);
              this.ephemeral = next;
              this.#waitObstacle(index, obstacle);
            }, obstacle.duracion * 1000),
          );
        },
        ephemeralWaitMs(obstacle, this.#clock.random),
      ),
    );
  }

  stop(): void {
    this.setFrameClock(false);
    this.setHourClock('off');
    this.setEvents(null);
    this.setEphemeral(null);
  }
}
