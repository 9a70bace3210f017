import { describe, expect, it } from 'vitest';
import type { Invoke } from './invoke';
import { getSetting, setSetting } from './settings';
import { bumpTick } from './ui-state.svelte';

// A host whose reads answer only when the test lets them.
function heldHost() {
  const asked: string[] = [];
  const waiting: Array<() => void> = [];
  const stored = new Map<string, string>();
  const call = (async (name: string, args: Record<string, unknown> = {}) => {
    const key = String(args.key);
    asked.push(`${name}:${key}`);
    if (name === 'set_setting') return void stored.set(key, String(args.value));
    await new Promise<void>((r) => waiting.push(r));
    return stored.get(key) ?? null;
  }) as Invoke;
  const answerAll = async () => {
    while (waiting.length) waiting.shift()!();
    await new Promise((r) => setTimeout(r));
  };
  return { call, asked, answerAll, stored };
}

describe('settings reads', () => {
  it('of one key asked while one is under way share its answer; other keys ask for their own', async () => {
    const h = heldHost();
    h.stored.set('vuro_insist', 'alta');
    const reads = [
      getSetting('vuro_insist', h.call),
      getSetting('vuro_insist', h.call),
      getSetting('daily_notif', h.call),
    ];
    await h.answerAll();
    expect(await Promise.all(reads)).toEqual(['alta', 'alta', null]);
    expect(h.asked).toEqual(['get_setting:vuro_insist', 'get_setting:daily_notif']);
    // Once answered, a read asks again.
    const again = getSetting('vuro_insist', h.call);
    await h.answerAll();
    expect(await again).toBe('alta');
    expect(h.asked).toHaveLength(3);
  });

  it.each([
    ['a write of the key', (h: ReturnType<typeof heldHost>) => void setSetting('vuro_insist', 'baja', h.call)],
    [
      'a move of the refresh tick (a sync stored it)',
      (h: ReturnType<typeof heldHost>) => {
        h.stored.set('vuro_insist', 'baja');
        bumpTick();
      },
    ],
  ])('of one key ask again after %s', async (_what, change) => {
    const h = heldHost();
    h.stored.set('vuro_insist', 'alta');
    const first = getSetting('vuro_insist', h.call);
    change(h);
    const second = getSetting('vuro_insist', h.call);
    await h.answerAll();
    expect(h.asked.filter((a) => a.startsWith('get_setting'))).toHaveLength(2);
    expect(await second).toBe('baja');
    await first;
  });
});
