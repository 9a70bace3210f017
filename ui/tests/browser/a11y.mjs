// The accessibility check of the browser suites: axe-core's WCAG 2.1 A and
// AA rules (contrast, names, roles and the rest) over a page as it stands,
// failing on any finding not left on purpose (LEFT below). The harness runs
// it on every page a suite takes a screenshot of, in both schemes.
//
// Left out, with the reason:
// - `meta-viewport`: the page shell's viewport line turns off pinch zoom on
//   purpose (the web view is an app window; the desktop zooms with its own keys).
//
// The accent tint of `card-acento` cards is a pseudo-element laid behind the
// card's content, which axe cannot see through (it reports every card's text
// as undecided). While it measures, the same tint is laid on the card itself
// as one solid colour, so the contrast it judges is the one a person sees.
// Text in the accent's colours is judged like any other: the frame gives the
// accent a form for text and one for grounds that reach 4.5:1.
//
// While the capture line has the focus, its backdrop dims the page behind it
// on purpose, the window's ground included. Axe cannot tell that layer from
// the page's own colours (it blends the dark layer into the ground, even
// while the layer fades in), so it measures the page as it is without it: the
// bar, its notes and the forms above the backdrop are judged as they are. The
// ground it leaves fades back for a moment; the check judges where it ends.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import AxeBuilder from '@axe-core/playwright';

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const LEFT_OUT = ['meta-viewport'];
// Only the violations are read, so axe need not write out what passed.
const OPTIONS = {
  runOnly: { type: /** @type {const} */ ('tag'), values: TAGS },
  rules: Object.fromEntries(LEFT_OUT.map((rule) => [rule, { enabled: false }])),
  resultTypes: /** @type {import('axe-core').resultGroups[]} */ (['violations']),
};

// The minified build: under half the size, which the page reads in two thirds of the time.
const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/**
 * axe's results for the page as it stands. AxeBuilder opens a blank page to
 * merge each frame's results and injects axe anew on every call, which costs
 * seconds a check; our pages have no frames, so axe is injected once a
 * document and run in it directly. A page with frames still goes through
 * AxeBuilder, which checks inside them.
 * @param {import('playwright-core').Page} page
 * @param {string} [within] the part of the page to check
 * @returns {Promise<import('axe-core').AxeResults>}
 */
async function runAxe(page, within = 'html') {
  if (page.frames().length > 1) {
    return new AxeBuilder({ page }).include(within).withTags(TAGS).disableRules(LEFT_OUT).analyze();
  }
  if (!(await page.evaluate(() => typeof (/** @type {any} */ (window).axe?.run) === 'function'))) {
    await page.evaluate(AXE_SOURCE);
  }
  return page.evaluate(
    ({ options, within }) =>
      /** @type {typeof import('axe-core')} */ (/** @type {any} */ (window).axe).run(
        document.querySelector(within) ?? document,
        options,
      ),
    { options: OPTIONS, within },
  );
}

const SOLID_TINT = `
  .card-acento { background-color: color-mix(in srgb, var(--tema-acento) 8%, #fff); }
  html.oscuro .card-acento { background-color: color-mix(in srgb, var(--tema-acento) 16%, #242422); }
  .card-acento::before { content: none !important; }
  .cap-backdrop { display: none !important; }
  body { transition: none !important; }
  html:has(.cap-backdrop) body { background-color: var(--app-bg) !important; }
  html.oscuro:has(.cap-backdrop) body { background-color: var(--app-bg) !important; }
`;

/**
 * The findings on the page (or in its part `within`), one line each: rule,
 * element, and what axe saw.
 * @param {import('playwright-core').Page} page
 * @param {string} [within]
 * @returns {Promise<string[]>}
 */
export async function accessibilityFindings(page, within) {
  const style = await page.addStyleTag({ content: SOLID_TINT });
  try {
    const result = await runAxe(page, within);
    return result.violations.flatMap((rule) =>
      rule.nodes.map((node) => {
        const seen = (node.failureSummary ?? '').split('\n').slice(1, 2).join(' ').trim();
        return `${rule.id} ${node.target.join(' ')}: ${seen}`;
      }),
    );
  } finally {
    await style.evaluate((el) => /** @type {Element} */ (el).remove());
  }
}

// Findings left on purpose, each with its reason: rule and element as
// `findingKey` writes them.
/** @type {{ key: string, reason: string }[]} */
export const LEFT = [];

// A finding's rule and element, with the ids of rows taken out, so the same
// element matches from run to run.
/** @param {string} finding */
export const findingKey = (finding) => finding.slice(0, finding.indexOf(':')).replace(/="\d+"/g, '="N"');

/**
 * The findings of a page (or of its part `within`) that are not left on
 * purpose, each with `where`.
 * @param {import('playwright-core').Page} page
 * @param {string} where
 * @param {string} [within]
 * @returns {Promise<string[]>}
 */
export async function newFindings(page, where, within) {
  const left = new Set(LEFT.map((l) => l.key));
  return (await accessibilityFindings(page, within))
    .filter((f) => !left.has(findingKey(f)))
    .map((f) => `${where}: ${f}`);
}

/**
 * Fails on any finding not left on purpose; `where` names the screen and
 * scheme. `within` checks one part of the page, for what shows only a moment.
 * @param {import('playwright-core').Page} page
 * @param {string} where
 * @param {string} [within]
 */
export async function checkAccessibility(page, where, within) {
  assert.deepEqual(await newFindings(page, where, within), [], `${where}: accessibility findings`);
}

// The reading order of the Tab key (WCAG 2.4.3): walked from the top of the
// document, each stop must come after the one before it as a person reads the
// screen, top to bottom and, within a row, left to right. Two stops share a
// row when their boxes overlap by at least half the lower one's height; a
// stop on a row of its own must start below the stop before it. Positions are
// the page's own (the walk scrolls it), so a long page is read as a whole.
//
// A bar fixed to the window (the capture bar, the scene's band along the
// bottom) stays where it is while the page moves under it: it is read after
// the page, so once the walk is in such a bar no stop of the page follows, and
// within the bars the same order holds over their places in the window.

/**
 * @typedef {object} TabStop
 * @property {string} what the element, as a person would find it
 * @property {boolean} fixed whether it lies in a bar fixed to the window
 * @property {number} top
 * @property {number} bottom
 * @property {number} left
 * @property {{ x: number, y: number, width: number, height: number }} box
 *   where it is drawn in the window (CSS pixels)
 */

// At most this many presses of the key a screen; a walk that never comes
// round ends there.
const MAX_PRESSES = 400;

/**
 * The stops of the Tab key on the page as it stands, from the top of the
 * document round to where the focus leaves it; `visit`, when given, is
 * awaited at each stop while it holds the focus, and leaves it there.
 * @param {import('playwright-core').Page} page
 * @param {(stop: TabStop) => Promise<void>} [visit]
 * @returns {Promise<TabStop[]>}
 */
export async function tabStops(page, visit) {
  // The browser takes the Tab key on from the control that last held the
  // focus (one clicked to open what is walked), even once it lets go of it:
  // the walk sets out from a mark at the top of the document, out of the
  // Tab key's order, which it takes away again at the first stop.
  await page.evaluate(() => {
    /** @type {HTMLElement | null} */ (document.activeElement)?.blur?.();
    window.getSelection()?.removeAllRanges();
    const start = document.createElement('span');
    start.tabIndex = -1;
    start.setAttribute('data-tab-walk-start', '');
    document.body.prepend(start);
    start.focus({ preventScroll: true });
  });
  /** @type {TabStop[]} */
  const stops = [];
  /** @type {Set<string>} */
  const seen = new Set();
  let last = '';
  for (let i = 0; i < MAX_PRESSES; i++) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      document.querySelector('[data-tab-walk-start]')?.remove();
      const el = document.activeElement;
      if (!el || el === document.body || el === document.documentElement) return null;
      // Each element once: a mark the page does not read.
      const id = el.getAttribute('data-tab-walk') ?? String(Math.random());
      el.setAttribute('data-tab-walk', id);
      // A control drawn through another (a file input inside its label) is
      // where that one is: it has a pixel of room at most.
      /** @type {Element | null} */
      let shown = el;
      while (shown && Math.min(shown.getBoundingClientRect().width, shown.getBoundingClientRect().height) <= 1)
        shown = shown.parentElement;
      const box = (shown ?? el).getBoundingClientRect();
      let fixed = false;
      for (let at = /** @type {Element | null} */ (el); at; at = at.parentElement)
        if (getComputedStyle(at).position === 'fixed') fixed = true;
      const scroll = fixed ? { x: 0, y: 0 } : { x: window.scrollX, y: window.scrollY };
      const name = (el.getAttribute('aria-label') ?? el.getAttribute('title') ?? el.textContent ?? '')
        .trim()
        .replace(/\s+/g, ' ')
        .slice(0, 40);
      const tag = el.tagName.toLowerCase() + (el.classList.length ? '.' + [...el.classList].join('.') : '');
      return {
        id,
        what: `${tag} "${name}"`,
        fixed,
        top: box.top + scroll.y,
        bottom: box.bottom + scroll.y,
        left: box.left + scroll.x,
        box: { x: box.x, y: box.y, width: box.width, height: box.height },
      };
    });
    if (!stop) break;
    // A field of several parts (a date, a time) takes the key part by part.
    if (stop.id === last) continue;
    if (seen.has(stop.id)) break;
    seen.add(stop.id);
    last = stop.id;
    const { id: _, ...rest } = stop;
    stops.push(rest);
    await visit?.(rest);
  }
  await page.evaluate(() => {
    for (const el of document.querySelectorAll('[data-tab-walk]')) el.removeAttribute('data-tab-walk');
  });
  return stops;
}

/**
 * Whether `next` comes after `prev` in reading order (the rule above).
 * @param {TabStop} prev @param {TabStop} next
 */
export function readsAfter(prev, next) {
  if (prev.fixed !== next.fixed) return next.fixed;
  const overlap = Math.min(prev.bottom, next.bottom) - Math.max(prev.top, next.top);
  const sameRow = overlap >= Math.min(prev.bottom - prev.top, next.bottom - next.top) / 2;
  // A pixel's play for boxes laid out at fractions of one.
  return sameRow ? next.left >= prev.left - 1 : next.top >= prev.top - 1;
}

/**
 * Walks the page with Tab and answers each stop that comes before the one
 * before it in reading order, as "before → after"; `where` names the screen.
 * @param {import('playwright-core').Page} page
 * @param {string} where
 * @returns {Promise<string[]>}
 */
export async function readingOrderJumps(page, where) {
  const stops = await tabStops(page);
  if (stops.length === 0) return [`${where}: the Tab key reaches nothing`];
  const at = (/** @type {TabStop} */ s) =>
    `${s.what} at ${s.fixed ? 'window ' : ''}(${Math.round(s.left)}, ${Math.round(s.top)})`;
  return stops
    .slice(1)
    .flatMap((next, i) => (readsAfter(stops[i], next) ? [] : [`${where}: ${at(stops[i])} → ${at(next)}`]));
}
