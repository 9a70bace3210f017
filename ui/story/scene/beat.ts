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
}

const pageTimeline = () => (document.timeline?.currentTime as number | null | undefined) ?? performance.now();

// A Svelte action; `timeline` reads the page's timeline (ms).
export function onBeat(node: HTMLElement | SVGElement, beat: Beat, timeline: () => number = pageTimeline) {
  let started = '';
  const apply = (b: Beat) => {
    const key = b.name ? `${b.name}|${b.seconds}` : '';
    if (key === started) return;
    started = key;
    node.style.animationDelay = key ? `${alignedDelay(b.seconds, timeline())}s` : '';
  };
  apply(beat);
  return { update: (b: Beat) => apply(b) };
}
