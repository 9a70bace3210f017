import { describe, expect, it } from 'vitest';
import { mirrorTexts } from './engine-mirror';
import type { Tarea } from './records';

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
