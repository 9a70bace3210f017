// Swiping between pages; only a page reached by a swipe slides in.

import { afterNavigate, beforeNavigate, goto } from '$app/navigation';
import { onMount } from 'svelte';
import { stepCronicaTab } from '$planning/cronica-tab.svelte';
import { routePath } from './root';
import { SLIDE_TIMING, slideDirection, slideKeyframes, swipeBlocked, swipeDirection, swipeTarget } from './swipe';

// From the frame's script, once: `route` is the page shown, `pageSlide` the
// element that slides.
export function followSwipes(route: () => string, pageSlide: () => HTMLElement | undefined): void {
  let touchStart = { x: 0, y: 0, t: 0 };
  let swipeMark = false;
  let slide: { on: boolean; direction: 1 | -1 } = { on: false, direction: 1 };

  function onTouchStart(e: TouchEvent) {
    const t = e.changedTouches[0];
    if (t) touchStart = { x: t.clientX, y: t.clientY, t: Date.now() };
  }

  function onTouchEnd(e: TouchEvent) {
    const t = e.changedTouches[0];
    if (!t || swipeBlocked(e.target, document)) return;
    const direction = swipeDirection(touchStart, { x: t.clientX, y: t.clientY, t: Date.now() });
    if (direction === 0) return;
    const path = route();
    if (path === '/registro' && stepCronicaTab(direction)) return;
    const target = swipeTarget(path, direction);
    if (target === null) return;
    swipeMark = true;
    void goto(target);
  }

  beforeNavigate((nav) => {
    slide = {
      on: swipeMark,
      direction: slideDirection(nav.from && routePath(nav.from.url.pathname), nav.to && routePath(nav.to.url.pathname)),
    };
    swipeMark = false;
  });

  afterNavigate(() => {
    if (slide.on) pageSlide()?.animate(slideKeyframes(slide.direction), SLIDE_TIMING);
    slide = { on: false, direction: 1 };
  });

  onMount(() => {
    window.addEventListener('touchstart', onTouchStart, { passive: true });
    window.addEventListener('touchend', onTouchEnd, { passive: true });
    return () => {
      window.removeEventListener('touchstart', onTouchStart);
      window.removeEventListener('touchend', onTouchEnd);
    };
  });
}
