import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AMBIENT_EVENTS, AMBIENT_IDLE_MS, IDLE_EVENTS, IDLE_RETURN_MS, watchIdle } from './idle';

describe('watchIdle', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const target = () => new EventTarget();

  it('fires once after two minutes without input', () => {
    const onIdle = vi.fn();
    watchIdle(target(), onIdle);
    vi.advanceTimersByTime(IDLE_RETURN_MS - 1);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onIdle).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10 * IDLE_RETURN_MS);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it.each(IDLE_EVENTS)('restarts the countdown on %s', (type) => {
    const onIdle = vi.fn();
    const events = target();
    watchIdle(events, onIdle);
    for (let minute = 0; minute < 10; minute++) {
      vi.advanceTimersByTime(60_000);
      events.dispatchEvent(new Event(type));
    }
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(IDLE_RETURN_MS);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it('ignores other events and stops for good once released', () => {
    const onIdle = vi.fn();
    const events = target();
    const stop = watchIdle(events, onIdle);
    vi.advanceTimersByTime(IDLE_RETURN_MS / 2);
    events.dispatchEvent(new Event('click'));
    vi.advanceTimersByTime(IDLE_RETURN_MS / 2);
    expect(onIdle).toHaveBeenCalledTimes(1);

    const onIdle2 = vi.fn();
    const stop2 = watchIdle(events, onIdle2);
    stop2();
    events.dispatchEvent(new Event('keydown'));
    vi.advanceTimersByTime(10 * IDLE_RETURN_MS);
    expect(onIdle2).not.toHaveBeenCalled();
    stop();
  });

  it('counts only presses, keys and touches for the ambient pause, each one waking it', () => {
    const onIdle = vi.fn();
    const onActive = vi.fn();
    const events = target();
    watchIdle(events, onIdle, AMBIENT_IDLE_MS, globalThis, AMBIENT_EVENTS, onActive);
    vi.advanceTimersByTime(AMBIENT_IDLE_MS - 1);
    events.dispatchEvent(new Event('mousemove'));
    events.dispatchEvent(new Event('wheel'));
    vi.advanceTimersByTime(1);
    expect(onIdle).toHaveBeenCalledTimes(1);
    expect(onActive).not.toHaveBeenCalled();
    events.dispatchEvent(new Event('pointerdown'));
    expect(onActive).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(AMBIENT_IDLE_MS);
    expect(onIdle).toHaveBeenCalledTimes(2);
  });
});
