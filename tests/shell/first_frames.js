// Runs in the page before its own scripts and watches its first seconds one
// frame at a time: when the screen first shows its content, and how far the
// blocks already on screen move afterwards. WebKit reports no layout shifts
// of its own, so they are scored here the way the Layout Instability API
// scores them: for each frame, the share of the window that moving blocks
// cover (where they were and where they are) times the longest move as a
// share of the window's longer side, summed over the frames.
(() => {
  'use strict';
  const WATCH_MS = 3000;
  const GIVE_UP_MS = 60_000;
  const CONTENT = 'main[data-screen] :is(.vuro, .vuro-pick, .engine)';
  const watch = { contentMs: null, shift: 0, moves: [], done: false, timeOrigin: performance.timeOrigin };
  window.__firstFrames = watch;
  let last = new Map();

  // The page's calls to the native side as they go and come back, for a
  // failure to show what the first seconds waited for.
  watch.calls = [];
  const byId = new Map();
  document.addEventListener('nuvel:call', (e) => {
    const head = String(e.detail).slice(0, 200);
    const found = /^\{"id":(\d+),"name":"([^"]*)"/.exec(head);
    if (!found) return;
    const call = { name: found[2], at: Math.round(performance.now()), ms: null, bytes: null };
    byId.set(found[1], call);
    watch.calls.push(call);
  });
  document.addEventListener('nuvel:answer', (e) => {
    const detail = String(e.detail);
    const call = byId.get(detail.slice(0, detail.indexOf(':')));
    if (!call) return;
    call.ms = Math.round(performance.now()) - call.at;
    call.bytes = detail.length;
  });

  function blocks() {
    const now = new Map();
    const main = document.querySelector('main[data-screen]');
    if (!main) return now;
    for (const el of main.children) {
      const r = el.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) now.set(el, r);
    }
    return now;
  }

  function frame(t) {
    if (watch.contentMs === null && document.querySelector(CONTENT)) watch.contentMs = t;
    const now = blocks();
    const w = innerWidth;
    const h = innerHeight;
    let distance = 0;
    const moved = [];
    for (const [el, r] of now) {
      const before = last.get(el);
      if (!before || (before.x === r.x && before.y === r.y)) continue;
      distance = Math.max(distance, Math.abs(r.x - before.x), Math.abs(r.y - before.y));
      moved.push(before, r);
      watch.moves.push({ at: Math.round(t), block: el.className, dy: Math.round(r.y - before.y) });
    }
    if (moved.length) {
      // The covered share, counted on a coarse grid of the window.
      const STEP = 4;
      let covered = 0;
      for (let y = 0; y < h; y += STEP)
        for (let x = 0; x < w; x += STEP)
          if (moved.some((r) => x >= r.left && x < r.right && y >= r.top && y < r.bottom)) covered++;
      const impact = (covered * STEP * STEP) / (w * h);
      watch.shift += Math.min(1, impact) * (distance / Math.max(w, h));
    }
    last = now;
    // The first seconds, and on a slow machine on until the content has stood
    // for a second, so that the watch measures the page and not the machine.
    const watched = t >= WATCH_MS && watch.contentMs !== null && t >= watch.contentMs + 1000;
    if (!watched && t < GIVE_UP_MS) requestAnimationFrame(frame);
    else watch.done = true;
  }
  requestAnimationFrame(frame);
})();
