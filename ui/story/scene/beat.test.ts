import { describe, expect, it } from 'vitest';
import { onBeat } from './beat';

describe('an endless animation on the beat', () => {
  it('takes its delay when it starts and keeps it while the view draws it again', () => {
    let now = 45_000;
    const node = { style: { animationDelay: '' } } as unknown as HTMLElement;
    const action = onBeat(node, { name: 'escena-scroll-1', seconds: 20 }, () => now);
    expect(parseFloat(node.style.animationDelay)).toBeCloseTo(-5);
    // A frame later the same animation is drawn again: moving its delay would move it off the beat.
    now = 45_450;
    action.update({ name: 'escena-scroll-1', seconds: 20 });
    expect(parseFloat(node.style.animationDelay)).toBeCloseTo(-5);
    // New keyframes or a new length start a new animation, placed by the time then.
    now = 47_000;
    action.update({ name: 'escena-scroll-2', seconds: 20 });
    expect(parseFloat(node.style.animationDelay)).toBeCloseTo(-7);
    action.update({ name: 'escena-scroll-2', seconds: 30 });
    expect(parseFloat(node.style.animationDelay)).toBeCloseTo(-17);
    action.update({ name: null, seconds: 30 });
    expect(node.style.animationDelay).toBe('');
  });
});
