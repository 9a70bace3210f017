// Crónica's three reads, which a screen the user leaves for Crónica may start
// as the navigation begins: the native side then assembles the chronicle
// while the page loads and draws the screen, instead of after. The screen's
// first load takes them only while they are that fresh (the same refresh
// tick, within AHEAD_MS); anything later reads anew.

import { invoke } from '$base/invoke';
import { getSetting } from '$base/settings';
import { refreshTicks } from '$base/ui-state.svelte';
import type { Hito } from './diary-marks';
import type { ItemActividad } from './records';

export type DiaryReads = [
  PromiseSettledResult<ItemActividad[]>,
  PromiseSettledResult<Hito[]>,
  PromiseSettledResult<string | null>,
];

export const AHEAD_MS = 3_000;

// Never rejects: each read settles on its own, so nothing is left unhandled
// when no screen comes to take them.
export function readDiary(): Promise<DiaryReads> {
  return Promise.allSettled([
    invoke<ItemActividad[]>('list_activity'),
    invoke<Hito[]>('list_hitos'),
    getSetting('history_protection'),
  ]);
}

let ahead: { tick: number; at: number; reads: Promise<DiaryReads> } | null = null;

export function readDiaryAhead(now: number = Date.now()): void {
  ahead = { tick: refreshTicks.tick, at: now, reads: readDiary() };
}

// The reads started ahead, once, when still fresh; null otherwise.
export function takeDiaryReads(now: number = Date.now()): Promise<DiaryReads> | null {
  const a = ahead;
  ahead = null;
  return a && a.tick === refreshTicks.tick && now - a.at >= 0 && now - a.at < AHEAD_MS ? a.reads : null;
}
