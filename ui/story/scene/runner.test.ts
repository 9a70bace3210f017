import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readObstacle } from './geometry';
import { SceneRunner } from './runner.svelte';

interface TestEvent {
  durationMs: number;
  id: string;
}
const event = (durationMs: number): TestEvent => ({ durationMs, id: 'bird' });

// A clock whose random source always answers `r` and whose time is the fake timers'.
const clockWith = (r: number) => ({ random: () => r, now: () => new Date(Date.now()) });

describe('the scene runner', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 5, 3, 9, 15));
  });
  afterEach(() => vi.useRealTimers());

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

  it('reads the hour once, or every 30 s', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0));
    vi.setSystemTime(new Date(2025, 5, 3, 18, 30));
    r.setHourClock('once');
    expect(r.hora).toBe(18.5);
    expect(vi.getTimerCount()).toBe(0);
    r.setHourClock('on');
    vi.setSystemTime(new Date(2025, 5, 3, 18, 45));
    vi.advanceTimersByTime(30_000);
    expect(r.hora).toBe(18.75);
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

  it('stops every clock at once', () => {
    const r = new SceneRunner<TestEvent>(clockWith(0.2));
    r.setFrameClock(true);
    r.setHourClock('on');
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
