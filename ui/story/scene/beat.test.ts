import { describe, expect, it } from 'vitest';
import { BeatClock, onBeat } from './beat';

describe('an endless animation on the beat', () => {
  it('takes its delay when it starts and keeps it while the view draws it again', () => {
    let now = 45_000;
    const clock = () => now;
    const node = { style: { animationDelay: '' } } as unknown as HTMLElement;
    const action = onBeat(node, { name: 'escena-scroll-1', seconds: 20, clock });
    expect(parseFloat(node.style.animationDelay)).toBeCloseTo(-5);
    // A frame later the same animation is drawn again: moving its delay would move it off the beat.
    now = 45_450;
    action.update({ name: 'escena-scroll-1', seconds: 20, clock });
    expect(parseFloat(node.style.animationDelay)).toBeCloseTo(-5);
    // New keyframes or a new length start a new animation, placed by the time then.
    now = 47_000;
    action.update({ name: 'escena-scroll-2', seconds: 20, clock });
    expect(parseFloat(node.style.animationDelay)).toBeCloseTo(-7);
    action.update({ name: 'escena-scroll-2', seconds: 30, clock });
    expect(parseFloat(node.style.animationDelay)).toBeCloseTo(-17);
    action.update({ name: null, seconds: 30, clock });
    expect(node.style.animationDelay).toBe('');
  });

  it('counts the beat without the time the bands rested', () => {
    let page = 10_000;
    const beat = new BeatClock(() => page);
    expect(beat.now()).toBe(10_000);
    beat.rest(true);
    page = 70_000;
    expect(beat.now()).toBe(10_000); // still while resting
    beat.rest(true); // a second word of the same rest changes nothing
    page = 70_100;
    beat.rest(false);
    page = 70_400;
    expect(beat.now()).toBe(10_300);
    beat.rest(false);
    beat.rest(true);
    page = 71_000;
    beat.rest(false);
    expect(beat.now()).toBe(10_300);
  });
});
