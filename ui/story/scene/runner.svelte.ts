// The scene's clocks: the 450 ms frame clock, the occasional events, the
// obstacles that come and go and the moments their collisions change. Each
// one runs only while the view has switched it on, and `stop` ends every one
// of them, so nothing of the scene keeps ticking once it is gone or while
// the page is hidden. The hour is the interface's clock, not the scene's.

import { MAX_TIMER_MS } from '../story-times';
import { ephemeralCrossingMs, ephemeralWaitMs, FRAME_MS, type Obstacle } from './geometry';
import { eventDelayMs, type SceneEvent } from './events';

export interface RunnerClock {
  random: () => number;
  now: () => Date;
  // The page's timeline (ms), which the bands' animations count on.
  timeline: () => number;
}

const pageTimeline = () => (document.timeline?.currentTime as number | null | undefined) ?? performance.now();

// `E` is the event as the view keeps it: anything that says how long it lasts.
export class SceneRunner<E extends Pick<SceneEvent, 'durationMs'> = SceneEvent> {
  frame = $state(0);
  // Raised at each moment the view asked to be woken at.
  moment = $state(0);
  event: E | null = $state.raw(null);
  // The ephemeral obstacles showing now: piece index to when each showed (ms).
  ephemeral: ReadonlyMap<number, number> = $state.raw(new Map());

  #clock: RunnerClock;
  #frameTimer: ReturnType<typeof setInterval> | null = null;
  #frameStart: ReturnType<typeof setTimeout> | null = null;
  #wakeTimer: ReturnType<typeof setTimeout> | null = null;
  #drawTimer: ReturnType<typeof setTimeout> | null = null;
  #endTimer: ReturnType<typeof setTimeout> | null = null;
  #draw: (() => E | null) | null = null;
  #obstacleTimers = new Map<number, ReturnType<typeof setTimeout>>();

  constructor(clock: RunnerClock = { random: Math.random, now: () => new Date(), timeline: pageTimeline }) {
    this.#clock = clock;
  }

  // The frame ticks on multiples of 450 ms of the page's timeline, which
  // are beats of the bands too: a new frame and a band's step are drawn
  // together.
  setFrameClock(on: boolean): void {
    if (on === (this.#frameStart !== null || this.#frameTimer !== null)) return;
    if (on) {
      const wait = FRAME_MS - (((this.#clock.timeline() % FRAME_MS) + FRAME_MS) % FRAME_MS);
      this.#frameStart = setTimeout(() => {
        this.#frameStart = null;
        this.frame += 1;
        this.#frameTimer = setInterval(() => (this.frame += 1), FRAME_MS);
      }, wait);
    } else {
      if (this.#frameStart !== null) clearTimeout(this.#frameStart);
      if (this.#frameTimer !== null) clearInterval(this.#frameTimer);
      this.#frameStart = this.#frameTimer = null;
    }
  }

  // Raises `moment` once, `ms` from now, in place of any earlier wake-up;
  // null wakes nothing.
  wakeIn(ms: number | null): void {
    if (this.#wakeTimer !== null) clearTimeout(this.#wakeTimer);
    this.#wakeTimer = null;
    if (ms === null || !(ms <= MAX_TIMER_MS)) return;
    this.#wakeTimer = setTimeout(
      () => {
        this.#wakeTimer = null;
        this.moment += 1;
      },
      Math.max(0, ms),
    );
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
    for (const { index, obstacle } of obstacles ?? []) this.#waitObstacle(index, obstacle);
  }

  // One that takes no time to cross, or waits longer than a timer keeps,
  // never shows: it keeps no timer at all.
  #waitObstacle(index: number, obstacle: Obstacle): void {
    const crossing = ephemeralCrossingMs(obstacle);
    const wait = crossing === null ? null : ephemeralWaitMs(obstacle, this.#clock.random);
    if (crossing === null || wait === null) {
      this.#obstacleTimers.delete(index);
      return;
    }
    this.#obstacleTimers.set(
      index,
      setTimeout(() => {
        this.ephemeral = new Map(this.ephemeral).set(index, this.#clock.now().getTime());
        this.#obstacleTimers.set(
          index,
          setTimeout(() => {
            const next = new Map(this.ephemeral);
            next.delete(index);
            this.ephemeral = next;
            this.#waitObstacle(index, obstacle);
          }, crossing),
        );
      }, wait),
    );
  }

  stop(): void {
    this.setFrameClock(false);
    this.wakeIn(null);
    this.setEvents(null);
    this.setEphemeral(null);
  }
}
