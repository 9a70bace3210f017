import { describe, expect, it } from 'vitest';
import { modalKeyStep } from './modal';

describe('keys inside a dialog', () => {
  const [a, b, c] = ['a', 'b', 'c'];
  const controls = [a, b, c];
  it.each([
    ['Escape', false, b, { close: true }],
    ['Tab', false, c, { focus: 0 }],
    ['Tab', true, a, { focus: 2 }],
    ['Tab', false, 'outside', { focus: 0 }],
    ['Tab', true, 'outside', { focus: 2 }],
    ['Tab', false, a, null],
    ['Tab', true, c, null],
    ['Enter', false, a, null],
  ] as const)('%s (shift %s) from %s', (key, shift, focused, step) => {
    expect(modalKeyStep(key, shift, controls, focused)).toEqual(step);
  });

  it('keeps the focus on a dialog with no control of its own', () => {
    expect(modalKeyStep('Tab', false, [], null)).toEqual({ focus: -1 });
  });
});
