// Crónica's story tabs with the built-in stories, as a reader of each of four
// languages sees them at 600 and 1000 px: achievement and item names break
// only where the language lets a line break.
//
//   node tests/browser/cronica.mjs DEVHOST SCREENSHOT_DIR STORY
//
// STORY is montana or jardin_zen. Keeps screenshots of its achievements and
// journey tabs per language, width and scheme
// (cronica-STORY-TAB-LANG-WIDTH-SCHEME.png).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { openSession, settled, useScheme } from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));
const story = process.argv[4] ?? 'montana';

/** @type {import('./harness.mjs').Session} */
let session;
/** @type {string[]} */
const pageErrors = [];

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  session = await openSession(devhostPath);
});

after(async () => {
  await session?.close();
});

// Where each line of an element's text begins after the first: the index of
// its first character, with the text.
/** @param {Page} page @param {string} selector @returns {Promise<{ text: string, breaks: number[] }[]>} */
const lineStarts = (page, selector) =>
  page.locator(selector).evaluateAll((elements) =>
    elements.map((el) => {
      const text = el.textContent ?? '';
      const node = [...el.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent === text);
      /** @type {number[]} */
      const breaks = [];
      if (!node) return { text, breaks };
      const range = document.createRange();
      let lastTop = -Infinity;
      for (let i = 0; i < text.length; i++) {
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rect = [...range.getClientRects()].find((r) => r.width > 0);
        if (!rect) continue;
        if (i > 0 && rect.top > lastTop + rect.height / 2) breaks.push(i);
        lastTop = Math.max(lastTop, rect.top);
      }
      return { text, breaks };
    }),
  );

// A line may begin after a blank or a hyphen (a soft one included); in
// Japanese anywhere but before a small kana, a prolonged sound mark or
// closing punctuation, and not between a number and its counter.
const JA_NO_START = /^[ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ、。，．）」』】〕！？：・]/u;
/** @param {string} lang @param {string} text @param {number} i */
function breakAllowed(lang, text, i) {
  if (lang === 'ja') return !JA_NO_START.test(text.slice(i)) && !/\d/.test(text[i - 1] ?? '');
  return /[\s\-\u00ad\u2010]/u.test(text[i - 1] ?? '') || /\s/u.test(text[i]);
}

// A journey some way along, with most groups showing a held achievement and
// the next goal, and a few found by chance.
/** @param {string} story */
function progress(story) {
  const firsts = ['primera_mision', 'primera_concentracion', 'primera_tarea', 'primer_evento', 'primera_nota'];
  const held = [
    ...firsts.map((f) => `${story}__${f}`),
    ...['misiones_10', 'concentraciones_10', 'tareas_10', 'eventos_10', 'notas_10', 'racha_3', 'nivel_5'],
    ...['tema_nuevo_1', 'atajo_vuro', 'atajo_nota'],
    ...(story === 'montana'
      ? ['map_streak', 'flashlight_tasks', 'stick_sessions', 'focus_15min', 'click_eagle', 'first_mood']
      : ['te_verde', 'brote_bambu', 'ondas_agua', 'linterna_piedra', 'click_pajaro', 'piedra_fundacional_logro']),
  ];
  return [
    ['tema', story],
    ['viaje_seed', '7'],
    ['gam_xp', '300'],
    ['gam_logros', held.join(',')],
    [`nivel_base_${story}`, '1'],
    [`logros_base_${story}`, '[]'],
    [`viaje_pasos_${story}`, '90'],
  ];
}

describe('Crónica’s story tabs', () => {
  it(`${story}: name achievements and items in whole words, at 600 and 1000 px, in both schemes`, async () => {
    for (const [key, value] of progress(story)) await session.call('set_setting', { key, value });
    for (const lang of ['es', 'en', 'de', 'ja']) {
      await session.call('set_setting', { key: 'tema_idioma', value: lang });
      const page = await session.context.newPage();
      page.on('pageerror', (e) => pageErrors.push(`${story} ${lang}: ${e.message}`));
      await page.setViewportSize({ width: 600, height: 900 });
      await page.goto(session.origin + '/registro?tab=logros');
      for (const width of [600, 1000]) {
        await page.setViewportSize({ width, height: 900 });
        await page.locator('button[data-tab="logros"]').click();
        await settled(
          () => page.locator('.logros .celda.ganado').count(),
          (n) => n >= 10,
        );
        const wrong = (await lineStarts(page, '.tab-card .celda .nombre')).flatMap(({ text, breaks }) =>
          breaks.filter((i) => !breakAllowed(lang, text, i)).map((i) => `${text.slice(0, i)}/${text.slice(i)}`),
        );
        assert.deepEqual(wrong, [], `${story} ${lang} ${width}`);
        for (const tab of ['logros', 'viaje']) {
          await page.locator(`button[data-tab="${tab}"]`).click();
          if (tab === 'viaje') await page.locator('section.viaje g.nodo').first().waitFor();
          // The achievements in a window as tall as they need; the map as the window shows it.
          const height = tab === 'logros' ? await page.evaluate(() => document.documentElement.scrollHeight) : 900;
          await page.setViewportSize({ width, height });
          for (const scheme of /** @type {const} */ (['light', 'dark'])) {
            await useScheme(page, scheme);
            await page.screenshot({
              path: join(shotsDir, `cronica-${story}-${tab}-${lang}-${width}-${scheme}.png`),
              animations: 'disabled',
            });
          }
          await page.emulateMedia({ colorScheme: 'light' });
          await page.setViewportSize({ width, height: 900 });
        }
      }
      await page.close();
    }
  });

  it('threw no page error', () => {
    assert.deepEqual(pageErrors, []);
  });
});
