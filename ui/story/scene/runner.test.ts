import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readObstacle } from './geometry';
import { SceneRunner } from './runner.svelte';

interface TestEvent {
  durationMs: number;
  id: string;
}
const event = (durationMs: number): TestEvent => ({ durationMs, id: 'bird' });

// A clock whose random source always answers `r` and whose time is the fake timers'.
const clockWith = (r: number, timeline = () => 0) => ({
  random: () => r,
  now: () => new Date(Date.now()),
  timeline,
});

describe('the scene runner', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 5, 3, 9, 15));
  });
  afterEach(() => vi.useRealTimers());

  it('ticks the frame on the bands\u2019 beat: at multiples of 450 ms of the page\u2019s timeline', () => {
    let t = 1000;
    const r = new SceneRunner<TestEvent>(clockWith(0, () => t));
    r.setFrameClock(true);
    // Next multiple of 450 after 1000 is 1350.
    vi.advanceTimersByTime(349);
    expect(r.frame).toBe(0);
    vi.advanceTimersByTime(1);
    expect(r.frame).toBe(1);
    vi.advanceTimersByTime(450);
    expect(r.frame).toBe(2);
    r.setFrameClock(false);
    t = 5000;
    expect(vi.getTimerCount()).toBe(0);
  });

  it('raises the frame every 450 ms while the frame clock is on, and not after', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0));
    r.setFrameClock(true);
    r.setFrameClock(true); // a second switch-on keeps one clock
    vi.advanceTimersByTime(1000);
    expect(r.frame).toBe(2);
    r.setFrameClock(false);
    vi.advanceTimersByTime(5000);
    expect(r.frame).toBe(2);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('wakes the view once at the moment asked for, the latest ask replacing the one before', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0));
    r.wakeIn(500);
    r.wakeIn(1200);
    vi.advanceTimersByTime(1199);
    expect(r.moment).toBe(0);
    vi.advanceTimersByTime(1);
    expect(r.moment).toBe(1);
    vi.advanceTimersByTime(10_000);
    expect(r.moment).toBe(1);
    // A moment further off than a timer keeps is never.
    r.wakeIn(3e12);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('draws an event 30 to 90 s after the start and after each event, also when a draw finds none', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0.5)); // every delay is 60 s
    const answers: Array<TestEvent | null> = [null, event(6000), event(4000)];
    const draw = vi.fn(() => answers.shift() ?? null);
    r.setEvents(draw);
    vi.advanceTimersByTime(59_999);
    expect(draw).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(draw).toHaveBeenCalledTimes(1);
    expect(r.event).toBeNull();
    vi.advanceTimersByTime(60_000);
    expect(r.event?.durationMs).toBe(6000);
    vi.advanceTimersByTime(6000);
    expect(r.event).toBeNull();
    expect(draw).toHaveBeenCalledTimes(2);
    // The next draw counts from the end of the last event.
    vi.advanceTimersByTime(60_000);
    expect(r.event?.durationMs).toBe(4000);
  });

  it('takes an event on its way away when the events are switched off, and draws again only when back on', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0));
    const draw = vi.fn(() => event(6000));
    r.setEvents(draw);
    vi.advanceTimersByTime(30_000);
    expect(r.event).not.toBeNull();
    r.setEvents(null);
    expect(r.event).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
    r.setEvents(draw);
    vi.advanceTimersByTime(29_999);
    expect(draw).toHaveBeenCalledTimes(1);
  });

  it('shows an ephemeral obstacle after its wait, for its crossing, then waits again', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0.5));
    const obstacle = readObstacle({
      obstaculoVivo: { modo: 'efimero', duracion: 3, esperaMin: 2, esperaMax: 4, ruta: [] },
    })!;
    const still = readObstacle({ obstaculoVivo: { modo: 'efimero', duracion: 0 } })!;
    r.setEphemeral([
      { index: 4, obstacle },
      { index: 5, obstacle: still },
    ]);
    vi.advanceTimersByTime(2999);
    expect(r.ephemeral.has(4)).toBe(false);
    vi.advanceTimersByTime(1);
    expect(r.ephemeral.get(4)).toBe(Date.now());
    vi.advanceTimersByTime(3000);
    expect(r.ephemeral.size).toBe(0);
    vi.advanceTimersByTime(3000);
    expect([...r.ephemeral.keys()]).toEqual([4]);
    // An obstacle that takes no time to cross keeps no timer at all.
    r.setEphemeral([{ index: 5, obstacle: still }]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('keeps a story\u2019s very long or very short times within what a timer keeps', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0.5));
    const obstacle = (fields: Record<string, number>) =>
      readObstacle({ obstaculoVivo: { modo: 'efimero', ruta: [], ...fields } })!;
    let flips = 0;
    const seen = () => [...r.ephemeral.keys()].join();
    let last = seen();
    const watch = () => {
      if (seen() !== last) flips++;
      last = seen();
    };
    // Waits of 3e6 s (beyond a 32-bit timer delay): it never shows.
    r.setEphemeral([{ index: 0, obstacle: obstacle({ duracion: 2, esperaMin: 3e6, esperaMax: 3e6 }) }]);
    for (let ms = 0; ms < 300; ms++) {
      vi.advanceTimersByTime(1);
      watch();
    }
    expect(flips).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
    // A crossing of a microsecond with no wait between: at most one show and one hide a frame.
    r.setEphemeral([{ index: 1, obstacle: obstacle({ duracion: 1e-6, esperaMin: 0, esperaMax: 0 }) }]);
    for (let ms = 0; ms < 900; ms++) {
      vi.advanceTimersByTime(1);
      watch();
    }
    expect(flips).toBeLessThanOrEqual(4);
    // A crossing of 3e6 s shows and stays, with its hiding timer still pending.
    r.setEphemeral([{ index: 2, obstacle: obstacle({ duracion: 3e6, esperaMin: 1, esperaMax: 1 }) }]);
    vi.advanceTimersByTime(60_000);
    expect([...r.ephemeral.keys()]).toEqual([2]);
    expect(vi.getTimerCount()).toBe(1);
  });

  it('stops every clock at once', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0.2));
    r.setFrameClock(true);
    r.wakeIn(90_000);
    r.setEvents(() => event(1000));
    r.setEphemeral([{ index: 0, obstacle: readObstacle({ obstaculoVivo: { modo: 'efimero', duracion: 5 } })! }]);
    vi.advanceTimersByTime(45_000);
    expect(vi.getTimerCount()).toBeGreaterThan(3);
    r.stop();
    expect(vi.getTimerCount()).toBe(0);
    expect(r.event).toBeNull();
    expect(r.ephemeral.size).toBe(0);
  });
});
