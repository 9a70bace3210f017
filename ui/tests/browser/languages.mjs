// Every interface language on the real native side: the language stored in
// tema_idioma through set_setting picks the table, a few screens show that
// table's texts (the default story's words where it renames one), and nothing
// on them (the frame's navigation included) is a raw key or a text of another
// language's table.
//
//   node tests/browser/languages.mjs DEVHOST SCREENSHOT_DIR
//
// Keeps screenshots of Eventos, Inicio and Crónica per language and scheme
// (languages-LANG-SCHEME.png, languages-inicio-LANG-SCHEME.png, languages-cronica-LANG-SCHEME.png).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  eventually,
  openSession,
  settled,
  shownTexts as storyShownTexts,
  storyTexts,
  texts,
  useScheme,
} from './harness.mjs';

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));

const LANGUAGES = ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'];

/** @typedef {Record<string, string>} Table */
/** @typedef {[selector: string, attribute: string | null, value: string]} Shown */

// Per route, what it must show from the table: [selector, attribute or null for the text, value].
/** @type {[path: string, expected: (t: Table) => Shown[]][]} */
const SCREENS = [
  [
    '/bandeja',
    (t) => [
      ['main h1', null, t.tareas_titulo],
      ['main p.sub', null, t.tareas_sub],
    ],
  ],
  [
    '/rutinas',
    (t) => [
      ['main h1', null, t.eventos_titulo],
      ['main p.sub', null, t.eventos_sub],
    ],
  ],
  [
    '/registro',
    (t) => [
      ['main h1', null, t.cronica],
      ['button[data-tab="diario"]', null, '📖 ' + t.diario],
      ['button[data-tab="viaje"]', null, '🗺️ ' + t.viaje],
      ['button[data-tab="logros"]', null, '🏅 ' + t.logros],
      ['button.rtab-chip', 'aria-label', t.buscar_diario_title],
    ],
  ],
  [
    '/ajustes',
    (t) => [
      ['main h1', null, t.ajustes_label],
      ['nav a[data-screen="registro"]', 'aria-label', t.cronica],
      ['nav a[data-screen="ajustes"]', 'aria-label', t.ajustes_label],
    ],
  ],
];

/** @param {Record<string, string | string[]>} table @returns {string[]} */
const strings = (table) => Object.values(table).flat();

// Every word the page may show in a language: the interface's table and the
// default story's own, lists of variants included.
/** @param {string} lang */
const words = async (lang) => [
  ...strings(texts(lang)),
  ...strings((await storyTexts('montana', lang)).vocabulario ?? {}),
];

/** @type {import('./harness.mjs').Session} */
let session;
/** @type {string[]} */
const pageErrors = [];

// Every text a person can meet on the page: text nodes, tooltips, accessible
// names and placeholders, each trimmed and without a leading icon.
/** @param {import('playwright-core').Page} page @returns {Promise<string[]>} */
function shownTexts(page) {
  return page.evaluate(() => {
    /** @type {string[]} */
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) found.push(node.textContent ?? '');
    for (const element of document.body.querySelectorAll('[title], [aria-label], [placeholder], [alt]')) {
      for (const name of ['title', 'aria-label', 'placeholder', 'alt']) {
        const value = element.getAttribute(name);
        if (value !== null) found.push(value);
      }
    }
    return found.map((text) => text.replace(/^[^\p{L}\p{N}]+/u, '').trim()).filter((text) => text !== '');
  });
}

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  session = await openSession(devhostPath);
});

after(async () => {
  await session?.call('set_setting', { key: 'tema_idioma', value: 'en' }).catch(() => {});
  await session?.close();
});

// Each language gets its own limit, several times what one takes on a busy
// machine, so a language that hangs fails by name; the harness's deadline
// bounds the suite. A language is one page: loaded once on the first screen
// (the stored language arrives after the first paint), then taken to the
// others through the navigation, so a busy machine draws one page at a time.
describe('interface languages', () => {
  const keys = new Set(Object.keys(texts('en')));

  /** @param {import('playwright-core').Page} page @param {string} path */
  async function goTo(page, path) {
    await page.locator(`nav a[href="${path}"]`).click();
  }

  // The screen's heading once it reads `text`; a page that never gets there
  // fails showing the heading it holds.
  /** @param {import('playwright-core').Page} page @param {string} text @param {string} what */
  async function headingIs(page, text, what) {
    const heading = page.locator('main h1').first();
    const shown = await settled(
      () => heading.textContent({ timeout: 60_000 }).catch(() => null),
      (t) => t?.trim() === text,
      60_000,
    );
    assert.equal(shown?.trim(), text, `${what}: heading`);
  }

  // Every picture of the page drawn and every font in, for a screenshot.
  /** @param {import('playwright-core').Page} page */
  const drawn = (page) =>
    eventually(() =>
      page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.images].every((image) => image.complete);
      }),
    );

  for (const lang of LANGUAGES) {
    it(
      `${lang}: the screens show its texts, no raw key and no other language's text`,
      { timeout: 240_000 },
      async () => {
        const table = await storyShownTexts(lang);
        const own = new Set(await words(lang));
        const others = await Promise.all(LANGUAGES.filter((other) => other !== lang).map(words));
        const foreign = new Set(others.flat().filter((text) => !own.has(text)));
        await session.call('set_setting', { key: 'tema_idioma', value: lang });
        const page = await session.context.newPage();
        page.on('pageerror', (e) => pageErrors.push(`${lang}: ${e.message}`));
        await page.emulateMedia({ colorScheme: 'light' });
        await page.goto(session.origin + SCREENS[0][0]);
        for (const [index, [path, expected]] of SCREENS.entries()) {
          if (index > 0) await goTo(page, path);
          await headingIs(page, expected(table)[0][2], `${lang} ${path}`);
          assert.equal(await page.evaluate(() => document.documentElement.lang), lang, `${lang} ${path}: html lang`);
          for (const [selector, attribute, value] of expected(table)) {
            const element = page.locator(selector).first();
            const shown = attribute ? await element.getAttribute(attribute) : await element.textContent();
            assert.equal(shown?.trim(), value, `${lang} ${path} ${selector}`);
          }
          const seen = await shownTexts(page);
          assert.deepEqual(
            seen.filter((text) => keys.has(text)),
            [],
            `${lang} ${path}: raw keys`,
          );
          assert.deepEqual(
            seen.filter((text) => foreign.has(text)),
            [],
            `${lang} ${path}: another language's texts`,
          );
        }
        // One screen with a heading and a sentence, in both schemes, for a
        // person to look at; Inicio and Crónica, dressed by the default
        // story, likewise.
        for (const scheme of /** @type {const} */ (['light', 'dark'])) {
          await useScheme(page, scheme);
          await goTo(page, '/rutinas');
          await headingIs(page, table.eventos_titulo, `${lang} /rutinas ${scheme}`);
          await drawn(page);
          await page.screenshot({ path: join(shotsDir, `languages-${lang}-${scheme}.png`) });
          await goTo(page, '/');
          await page.locator('main[data-screen="vuro"]').waitFor({ timeout: 60_000 });
          await drawn(page);
          await page.screenshot({
            path: join(shotsDir, `languages-inicio-${lang}-${scheme}.png`),
            animations: 'disabled',
          });
          await goTo(page, '/registro');
          await headingIs(page, table.cronica, `${lang} /registro ${scheme}`);
          await drawn(page);
          await page.screenshot({
            path: join(shotsDir, `languages-cronica-${lang}-${scheme}.png`),
            fullPage: true,
            animations: 'disabled',
          });
        }
        await page.close();
      },
    );
  }

  it('threw no page error', () => {
    assert.deepEqual(pageErrors, []);
  });
});
