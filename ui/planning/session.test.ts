import { describe, expect, it } from 'vitest';
import { clockText, earlyMinutes, recordedMinutes, restoreDecision } from './session';

describe('session minutes', () => {
  it.each([
    [15 * 60_000, '15:00'],
    [9 * 60_000 + 5_000, '9:05'],
    [9 * 60_000 + 4_600, '9:05'], // rounded, as the early end counts it
    [400, '0:00'],
    [-5_000, '0:00'],
  ])('%d ms left shows %s', (ms, text) => {
    expect(clockText(ms)).toBe(text);
  });

  it.each([
    // Left after 7 min 40 s, 10 s, and a pause with 10 min left.
    [7 * 60_000 + 20_000, 8],
    [14 * 60_000 + 50_000, 1],
    [10 * 60_000, 5],
    // Half a second short of a whole second rounds like the clock.
    [7 * 60_000 + 20_400, 8],
    [0, 15],
  ])('ending early with %d ms left records %d min', (left, minutes) => {
    expect(recordedMinutes(earlyMinutes(left))).toBe(minutes);
  });
});

describe('restoreDecision', () => {
  const now = 1_700_000_000_000;
  const stored = (fields: object) =>
    JSON.stringify({ taskId: 4, end: now + 60_000, paused: false, remainingMs: 0, rachaMin: 15, ...fields });

  it.each([
    [null, 'nothing'],
    ['', 'nothing'],
    ['{not json', 'nothing'],
    ['[]', 'nothing'],
    [JSON.stringify({ end: now }), 'nothing'],
    [stored({ end: now - 1 }), 'record'],
    [stored({ end: now }), 'record'],
    [stored({}), 'running'],
    // A paused round never runs out.
    [stored({ paused: true, end: now - 3_600_000, remainingMs: 300_000 }), 'paused'],
  ])('%j → %s', (text, kind) => {
    expect(restoreDecision(text, now).kind).toBe(kind);
  });

  it('keeps the task, chain and time kept; a missing chain counts 0', () => {
    const d = restoreDecision(JSON.stringify({ taskId: 9, end: 0, paused: true, remainingMs: 61_000 }), now);
    expect(d).toEqual({
      kind: 'paused',
      session: { taskId: 9, end: 0, paused: true, remainingMs: 61_000, rachaMin: 0 },
    });
  });
});
