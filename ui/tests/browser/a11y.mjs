// The accessibility check of the browser suites: axe-core's WCAG 2.1 A and
// AA rules (contrast, names, roles and the rest) over a page as it stands,
// failing on any finding not left on purpose (LEFT below). The harness runs
// it on every page a suite takes a screenshot of, in both schemes.
//
// Left out, with the reason:
// - `meta-viewport`: the page shell's viewport line turns off pinch zoom on
//   purpose (the web view is an app window; the desktop zooms with its own keys).
// - contrast of text in or on the accent colour, or in its form for text
//   (see `inAccent`).
//
// The accent tint of `card-acento` cards is a pseudo-element laid behind the
// card's content, which axe cannot see through (it reports every card's text
// as undecided). While it measures, the same tint is laid on the card itself
// as one solid colour, so the contrast it judges is the one a person sees.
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
 * @returns {Promise<import('axe-core').AxeResults>}
 */
async function runAxe(page) {
  if (page.frames().length > 1) {
    return new AxeBuilder({ page }).withTags(TAGS).disableRules(LEFT_OUT).analyze();
  }
  if (!(await page.evaluate(() => typeof (/** @type {any} */ (window).axe?.run) === 'function'))) {
    await page.evaluate(AXE_SOURCE);
  }
  return page.evaluate(
    (options) => /** @type {typeof import('axe-core')} */ (/** @type {any} */ (window).axe).run(document, options),
    OPTIONS,
  );
}

const SOLID_TINT = `
  .card-acento { background-color: color-mix(in srgb, var(--tema-acento, #b5790a) 8%, #fff); }
  html.oscuro .card-acento { background-color: color-mix(in srgb, var(--tema-acento, #b5790a) 16%, #242422); }
  .card-acento::before { content: none !important; }
`;

// Left: text in the accent colour (also when shown faded), or on it. The accent is the user's choice
// (Ajustes' accent picker) or the story's, and its built-in default #b5790a
// is the design's own gold, which reads at 3.4:1 as title text on the page;
// its contrast is the chooser's to judge, so it is not held against our markup.
/** @param {{ any?: { data?: unknown }[] }} node @param {string} accent */
function inAccent(node, accent) {
  const data = /** @type {{ fgColor?: string, bgColor?: string } | undefined} */ (node.any?.[0]?.data);
  return data?.fgColor === accent || data?.bgColor === accent;
}

/**
 * The findings on the page, one line each: rule, element, and what axe saw.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<string[]>}
 */
export async function accessibilityFindings(page) {
  const style = await page.addStyleTag({ content: SOLID_TINT });
  try {
    const result = await runAxe(page);
    // The accent in force and its form for text (which holds it to 3:1 on
    // the cards), as axe writes colours (#rrggbb).
    const accents = await page.evaluate(() =>
      ['var(--tema-acento, #b5790a)', 'var(--tema-acento-legible, var(--tema-acento, #b5790a))'].map((value) => {
        const probe = document.createElement('i');
        probe.style.color = value;
        document.body.append(probe);
        const [r, g, b] = (getComputedStyle(probe).color.match(/\d+/g) ?? []).map(Number);
        probe.remove();
        return '#' + [r, g, b].map((n) => n.toString(16).padStart(2, '0')).join('');
      }),
    );
    // Text drawn in the accent but shown faded (a dimmed card) reaches axe as a
    // blend; its own colour tells that it is accent text all the same.
    const contrast = result.violations.find((rule) => rule.id === 'color-contrast')?.nodes ?? [];
    const ownColours = await page.evaluate(
      (selectors) =>
        selectors.map((selector) => {
          const element = document.querySelector(selector);
          return element ? getComputedStyle(element).color : '';
        }),
      contrast.map((node) => String(node.target[0])),
    );
    const rgbOf = (/** @type {string} */ hex) =>
      `rgb(${[1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join(', ')})`;
    const accentRgbs = new Set(accents.map(rgbOf));
    const accentText = new Set(contrast.filter((_, i) => accentRgbs.has(ownColours[i])));
    return result.violations.flatMap((rule) =>
      rule.nodes
        .filter((node) => !accents.some((accent) => inAccent(node, accent)) && !accentText.has(node))
        .map((node) => {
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
 * The findings of a page that are not left on purpose, each with `where`.
 * @param {import('playwright-core').Page} page
 * @param {string} where
 * @returns {Promise<string[]>}
 */
export async function newFindings(page, where) {
  const left = new Set(LEFT.map((l) => l.key));
  return (await accessibilityFindings(page)).filter((f) => !left.has(findingKey(f))).map((f) => `${where}: ${f}`);
}

/**
 * Fails on any finding not left on purpose; `where` names the screen and scheme.
 * @param {import('playwright-core').Page} page
 * @param {string} where
 */
export async function checkAccessibility(page, where) {
  assert.deepEqual(await newFindings(page, where), [], `${where}: accessibility findings`);
}
