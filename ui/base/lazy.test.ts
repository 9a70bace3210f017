import type { Component } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import { lazyComponent } from './lazy.svelte';

const Panel: Component = () => ({});

describe('lazyComponent', () => {
  it('fetches once however often it is asked for, and holds the component once it is there', async () => {
    let arrive!: (m: { default: Component }) => void;
    const fetch = vi.fn(() => new Promise<{ default: Component }>((resolve) => (arrive = resolve)));
    const lazy = lazyComponent(fetch);
    const first = lazy.load();
    const second = lazy.load();
    expect(lazy.current).toBeNull();
    arrive({ default: Panel });
    expect(await first).toBe(Panel);
    expect(await second).toBe(Panel);
    expect(await lazy.load()).toBe(Panel);
    expect(lazy.current).toBe(Panel);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('tries a failed fetch again at the next call', async () => {
    const fetch = vi
      .fn<() => Promise<{ default: Component }>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce({ default: Panel });
    const lazy = lazyComponent(fetch);
    await expect(lazy.load()).rejects.toThrow('offline');
    expect(lazy.current).toBeNull();
    expect(await lazy.load()).toBe(Panel);
    expect(lazy.current).toBe(Panel);
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});
