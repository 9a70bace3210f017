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
import { openSession, shownTexts as storyShownTexts, storyTexts, texts } from './harness.mjs';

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
// bounds the suite.
describe('interface languages', () => {
  const keys = new Set(Object.keys(texts('en')));

  /** @param {string} lang @param {string} path @param {'light' | 'dark'} colorScheme */
  async function openIn(lang, path, colorScheme) {
    const page = await session.context.newPage();
    page.on('pageerror', (e) => pageErrors.push(`${lang} ${path}: ${e.message}`));
    await page.emulateMedia({ colorScheme });
    await page.goto(session.origin + path);
    return page;
  }

  for (const lang of LANGUAGES) {
    it(
      `${lang}: the screens show its texts, no raw key and no other language's text`,
      { timeout: 150_000 },
      async () => {
        const table = await storyShownTexts(lang);
        const own = new Set(await words(lang));
        const others = await Promise.all(LANGUAGES.filter((other) => other !== lang).map(words));
        const foreign = new Set(others.flat().filter((text) => !own.has(text)));
        await session.call('set_setting', { key: 'tema_idioma', value: lang });
        const visits = SCREENS.map(([path, expected]) => async () => {
          const page = await openIn(lang, path, 'light');
          // The stored language arrives after the first paint; wait for its heading.
          await page.locator('main h1', { hasText: expected(table)[0][2] }).waitFor({ timeout: 30_000 });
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
          await page.close();
        });
        // One screen with a heading and a sentence, in both schemes, for a person to look at.
        // Inicio and Crónica, dressed by the default story, likewise.
        const shots = /** @type {const} */ (['light', 'dark']).map((scheme) => async () => {
          const page = await openIn(lang, '/rutinas', scheme);
          await page.locator('main h1', { hasText: table.eventos_titulo }).waitFor({ timeout: 30_000 });
          await page.screenshot({ path: join(shotsDir, `languages-${lang}-${scheme}.png`) });
          await page.goto(session.origin + '/');
          await page.locator('main[data-screen="vuro"]').waitFor({ timeout: 30_000 });
          await page.waitForLoadState('networkidle');
          await page.screenshot({
            path: join(shotsDir, `languages-inicio-${lang}-${scheme}.png`),
            animations: 'disabled',
          });
          await page.goto(session.origin + '/registro');
          await page.locator('main h1', { hasText: table.cronica }).waitFor({ timeout: 30_000 });
          await page.waitForLoadState('networkidle');
          await page.screenshot({
            path: join(shotsDir, `languages-cronica-${lang}-${scheme}.png`),
            fullPage: true,
            animations: 'disabled',
          });
          await page.close();
        });
        await Promise.all([...visits, ...shots].map((visit) => visit()));
      },
    );
  }

  it('threw no page error', () => {
    assert.deepEqual(pageErrors, []);
  });
});
