// Runs in the page before any of its own scripts (a browser check's init
// script, the desktop window's document-start script) and records every
// frame the page paints, until its screen stands on the ground the frame
// paints for the story, and a few frames more. Each frame as its animation
// callback sees it, the last script turn before it is painted: its ground
// (the root's background, else the body's, which the canvas takes over; the
// view's own white where neither has one), whether that ground reads
// dark or light, and whether the dark class is on.
(() => {
  'use strict';
  const AFTER_READY = 10;
  const MOST_MS = 5000;
  /** @typedef {{ at: number, ground: string, shade: 'dark' | 'light', darkClass: boolean }} Frame */
  /** @type {{ frames: Frame[], done: boolean }} */
  const watch = { frames: [], done: false };
  /** @type {any} */ (window).__firstGrounds = watch;
  let readyFrames = 0;

  /** @param {Element | null} element */
  function background(element) {
    if (!element) return null;
    const colour = getComputedStyle(element).backgroundColor;
    const parts = (colour.match(/[\d.]+/g) ?? []).map(Number);
    return parts.length < 3 || parts[3] === 0 ? null : { colour, parts };
  }

  function frame() {
    // A page paints nothing before its body begins (it is held back until
    // then), though a callback may come earlier.
    if (!document.body) return void requestAnimationFrame(frame);
    const ground = background(document.documentElement) ??
      background(document.body) ?? { colour: 'none', parts: [255, 255, 255] };
    const [r, g, b] = ground.parts;
    // The page's own clock: a first callback's time may count from elsewhere.
    const t = performance.now();
    watch.frames.push({
      at: Math.round(t),
      ground: ground.colour,
      shade: r + g + b < 384 ? 'dark' : 'light',
      darkClass: document.documentElement.classList.contains('oscuro'),
    });
    if (document.querySelector('main[data-screen]') && document.body.style.backgroundColor) readyFrames++;
    if (readyFrames < AFTER_READY && t < MOST_MS) requestAnimationFrame(frame);
    else watch.done = true;
  }
  requestAnimationFrame(frame);
})();
