import { describe, expect, it } from 'vitest';
import { readClock } from './clock';

describe('readClock', () => {
  it.each([
    [new Date(2026, 0, 6, 23, 59, 59, 999), { weekday: 2, minuteOfDay: 1439, today: '2026-01-06' }],
    [new Date(2026, 0, 7, 0, 0, 0, 0), { weekday: 3, minuteOfDay: 0, today: '2026-01-07' }],
    [new Date(2026, 11, 31, 9, 5), { weekday: 4, minuteOfDay: 545, today: '2026-12-31' }],
  ])('reads weekday, minute and date of %s from the same day', (date, reading) => {
    expect(readClock(date)).toEqual(reading);
  });
});
