// Keeps an endless animation on the page's beat. Its delay is taken once,
// when the animation starts (the element shows, or its keyframes or length
// change): an animation keeps the time it started at, so a delay taken again
// later, as the view draws the scene anew on each frame, would move it off
// the beat by the time gone since, and the bands would jump ahead and step
// apart from each other.

import { alignedDelay } from './strip';

export interface Beat {
  name: string | null | undefined; // the animation's keyframes; none, no delay
  seconds: number;
  clock?: () => number; // the beat's time (ms); the page's timeline when none
}

export const pageTimeline = () => (document.timeline?.currentTime as number | null | undefined) ?? performance.now();

// The scene's beat: the page's timeline less the time the bands rested. A
// band that rested (the ambient pause, a still scene) goes on from where it
// stood, so after a rest every band, old or new, and the frame clock count
// from this one, and step together again.
export class BeatClock {
  #rested = 0;
  #since: number | null = null;
  #timeline: () => number;

  constructor(timeline: () => number = pageTimeline) {
    this.#timeline = timeline;
  }

  rest(resting: boolean): void {
    const now = this.#timeline();
    if (resting) this.#since ??= now;
    else if (this.#since !== null) {
      this.#rested += now - this.#since;
      this.#since = null;
    }
  }

  now = (): number => {
    const now = this.#timeline();
    return now - this.#rested - (this.#since === null ? 0 : now - this.#since);
  };
}

// A Svelte action.
export function onBeat(node: HTMLElement | SVGElement, beat: Beat) {
  let started = '';
  const apply = (b: Beat) => {
    const key = b.name ? `${b.name}|${b.seconds}` : '';
    if (key === started) return;
    started = key;
    node.style.animationDelay = key ? `${alignedDelay(b.seconds, (b.clock ?? pageTimeline)())}s` : '';
  };
  apply(beat);
  return { update: (b: Beat) => apply(b) };
}
