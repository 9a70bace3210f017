import { describe, expect, it, vi } from 'vitest';

vi.mock('$base/invoke', async (original) => ({
  ...(await original<typeof import('$base/invoke')>()),
  ...(await import('./testing')),
}));

import { WIDGET_REFRESH_MS } from '$base/widget';
import { engineState } from './engine.svelte';
import { engineMirror, mirrorTexts } from './engine-mirror';
import type { Tarea } from './records';
import { called, names } from './testing';

const task = { id: 1, text: 'regar' } as Tarea;

describe('mirrorTexts', () => {
  it.each([
    ['idle', null, '', ''],
    ['suggested', task, '', 'regar'],
    ['active', task, 'regar', 'regar'],
    ['released', task, '', 'regar'],
    ['suggested', null, '', ''],
  ] as const)('%s shows %j and stores %j', (phase, t, tareaActiva, stored) => {
    expect(mirrorTexts(phase, t)).toEqual({ tareaActiva, stored });
  });
});

describe('engineMirror', () => {
  it('stores the task in hand and has the widget read it once, after a burst of changes', async () => {
    vi.useFakeTimers();
    try {
      engineMirror();
      engineState.phase = 'suggested';
      engineState.task = task;
      engineMirror();
      await vi.advanceTimersByTimeAsync(WIDGET_REFRESH_MS - 1);
      expect(names()).toEqual(['set_setting', 'set_setting']);
      await vi.advanceTimersByTimeAsync(1);
      expect(names()).toEqual(['set_setting', 'set_setting', 'refrescar_widget']);
      expect(called('set_setting').map((a) => a.value)).toEqual(['', 'regar']);
    } finally {
      vi.useRealTimers();
      engineState.phase = 'idle';
      engineState.task = null;
    }
  });
});
