// The built-in stories on the real native side: the mountain trail on a
// fresh start, switching to the quotes and to the zen garden in Ajustes, what
// each one dresses, and the garden's scene as it grows.
//
//   node tests/browser/stories.mjs DEVHOST SCREENSHOT_DIR
//
// Keeps screenshots of the trail's scene at three stages and three widths
// (stories-montana-escena-STAGE-WIDTH-SCHEME.png), of Crónica with the quotes
// (stories-quotes-cronica-SCHEME.png), of Crónica's search on the page's own
// ground with each story (stories-STORY-suelo-SCHEME.png),
// of Inicio with the garden in every language (stories-jardin-inicio-LANG-SCHEME.png)
// and of the garden's scene at a few stages (stories-jardin-escena-K-SCHEME.png).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { build as bundle } from 'esbuild';
import {
  attributeOnce,
  countOnce,
  DEFAULT_STORY,
  drawnContrast,
  fieldContrasts,
  openSession,
  settled,
  shownTexts,
  texts,
  useScheme,
} from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));
const ui = join(dirname(fileURLToPath(import.meta.url)), '../..');

const LANGUAGES = ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'];
const BUILTIN = ['jardin_zen', 'montana', 'quotes'];
// Each story's accent in the light scheme: a default one where it has it.
const ACCENT = { montana: '#2f9e44', quotes: '#5a5570', jardin_zen: '#5b8266' };

/** @type {import('./harness.mjs').Session} */
let session;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} key */
const setting = (key) => session.call('get_setting', { key });

/** @param {string} path @param {'light' | 'dark'} [colorScheme] */
async function openPage(path, colorScheme = 'light') {
  const page = await session.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
  await page.emulateMedia({ colorScheme });
  await page.goto(session.origin + path);
  await page.locator('main[data-screen]').waitFor();
  return page;
}

/** @param {Page} page @param {string} name @param {string} value */
const propertyBecomes = (page, name, value) =>
  page.waitForFunction(
    ([n, v]) => getComputedStyle(document.documentElement).getPropertyValue(n).trim() === v,
    [name, value],
  );

// What Crónica names: its title and its three tabs.
/** @param {Page} page */
const cronicaNames = (page) =>
  page.evaluate(() => [
    document.querySelector('main h1')?.textContent?.trim(),
    ...['diario', 'viaje', 'logros'].map((tab) =>
      document
        .querySelector(`button[data-tab="${tab}"]`)
        ?.textContent?.replace(/^[^\p{L}]+/u, '')
        .trim(),
    ),
  ]);

/** @param {Record<string, string>} t */
const namesIn = (t) => [t.cronica, t.diario, t.viaje, t.logros];

/** @param {string} id */
async function choose(id) {
  const page = await openPage('/ajustes');
  await page.locator(`.tema-row[data-tema="${id}"] .tema-item`).click();
  await page.locator(`.tema-row[data-tema="${id}"] .tema-item.on`).waitFor();
  await propertyBecomes(page, '--tema-acento', ACCENT[/** @type {keyof typeof ACCENT} */ (id)]);
  for (let tries = 0; (await setting('tema')) !== id; tries++) {
    assert.ok(tries < 50, `the choice of ${id} was not stored`);
    await page.waitForTimeout(100);
  }
  await page.close();
}

// The schedule band's shape reaches the page (a size without a position
// would drop the whole mask).
/** @param {Page} page */
const bandMask = (page) =>
  page.evaluate(() => {
    const band = /** @type {HTMLElement} */ (document.querySelector('.franja-side'));
    const style = getComputedStyle(band);
    return style.maskImage || style.webkitMaskImage;
  });

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  session = await openSession(devhostPath);
  await session.call('set_setting', { key: 'tema_idioma', value: 'en' });
});

after(async () => {
  await session?.close();
});

describe('the built-in stories', () => {
  it('show the mountain trail on a fresh start, with its accent, its names and its band, and list all three', async () => {
    assert.equal(await setting('tema'), null);
    const trail = await shownTexts('en', DEFAULT_STORY);
    const page = await openPage('/registro');
    await propertyBecomes(page, '--tema-acento', ACCENT.montana);
    assert.deepEqual(await cronicaNames(page), namesIn(trail));
    assert.notDeepEqual(namesIn(trail), namesIn(texts('en')));
    const label = page.locator('nav a[data-screen="registro"]');
    assert.equal(await attributeOnce(label, 'aria-label', trail.cronica), trail.cronica);
    assert.match(await bandMask(page), /^url\("data:image\/svg\+xml,/);
    await page.goto(session.origin + '/ajustes');
    await page.locator('.tema-row').first().waitFor();
    assert.deepEqual(
      await page.locator('.tema-row').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-tema'))),
      BUILTIN,
    );
    assert.deepEqual(await page.locator('.tema-row .tema-nombre').allTextContents(), [
      'Zen Garden',
      'Mountain Trail',
      'Quotes',
    ]);
    assert.equal(await countOnce(page.locator('.tema-row[data-tema="montana"] .tema-item.on'), 1), 1);
    await page.close();
  });

  it("draw the mountain's landscape to the window's edges at every width, its copies joined without a seam", async () => {
    // One journey for the three stages: at the trailhead, walking to the
    // next stop, standing on the rocky path (the third anchor).
    await session.call('set_setting', { key: 'viaje_seed', value: '1847312063' });
    const stages = /** @type {const} */ ([
      ['inicio', 0, { light: 'bg_layer_3_idle', dark: 'bg_layer_3_noche_idle' }],
      ['camino', 20, { light: 'bg_layer_3_walk', dark: 'fogata' }],
      ['rocas', 85, { light: 'bg_rocky_trail_idle', dark: 'bg_rocky_trail_noche_idle' }],
    ]);
    try {
      for (const [stage, pasos, piece] of stages) {
        await session.call('set_setting', { key: 'viaje_pasos_montana', value: String(pasos) });
        for (const width of [600, 1000, 1600]) {
          for (const scheme of /** @type {const} */ (['light', 'dark'])) {
            const page = await openPage('/', scheme);
            await page.setViewportSize({ width, height: 760 });
            await page.locator(`.escena.visible [data-pieza="${piece[scheme]}"]`).first().waitFor();
            const where = `${stage}, ${width} px, ${scheme}`;
            // Every band is painted across the whole window, its copies side
            // by side: where the art is solid on both sides of a join, the
            // join is solid too.
            const bands = await settled(
              () =>
                page.evaluate(() =>
                  [...document.querySelectorAll('.escena canvas.banda')].map((element) => {
                    const canvas = /** @type {HTMLCanvasElement} */ (element);
                    const box = canvas.getBoundingClientRect();
                    const tile = canvas.width / Math.max(1, Number(canvas.dataset.copias));
                    let seam = 0;
                    const ctx = canvas.getContext('2d');
                    if (ctx && canvas.width > 0 && tile > 6 && Number(canvas.dataset.copias) > 1) {
                      // Columns tile - 3 to tile + 2: the join is between the third and the fourth.
                      const cols = ctx.getImageData(tile - 3, 0, 6, canvas.height).data;
                      const alpha = (/** @type {number} */ row, /** @type {number} */ col) =>
                        cols[(row * 6 + col) * 4 + 3];
                      for (let row = 0; row < canvas.height; row++) {
                        if (alpha(row, 1) < 255 || alpha(row, 4) < 255) continue;
                        seam = Math.max(seam, 255 - Math.min(alpha(row, 2), alpha(row, 3)));
                      }
                    }
                    return {
                      id: canvas.dataset.pieza,
                      spans: box.left <= 0 && box.right >= document.documentElement.clientWidth,
                      painted: canvas.width > 0,
                      seam,
                    };
                  }),
                ),
              // A band is drawn again for the new width a moment after the
              // window is resized.
              (list) => list.length > 0 && list.every((b) => b.painted && b.spans),
            );
            assert.ok(bands.length >= 4, `${where}: ${bands.length} bands`);
            for (const b of bands) {
              assert.ok(b.spans && b.painted, `${where}: ${JSON.stringify(b)}`);
              assert.ok(b.seam < 16, `${where}: a seam in ${b.id} (${b.seam})`);
            }
            await page.screenshot({
              path: join(shotsDir, `stories-montana-escena-${stage}-${width}-${scheme}.png`),
              animations: 'disabled',
            });
            await page.close();
          }
        }
      }
    } finally {
      await session.call('set_setting', { key: 'viaje_pasos_montana', value: '0' });
    }
  });

  it('switch to the quotes in Ajustes, which rename Crónica and keep doing so after a reload', async () => {
    await choose('quotes');
    const words = await shownTexts('en', 'quotes');
    for (const scheme of /** @type {const} */ (['light', 'dark'])) {
      const page = await openPage('/registro', scheme);
      if (scheme === 'light') await propertyBecomes(page, '--tema-acento', ACCENT.quotes);
      else await propertyBecomes(page, '--tema-acento', '#8b84ad');
      await page.locator('main h1', { hasText: words.cronica }).waitFor();
      assert.deepEqual(await cronicaNames(page), namesIn(words));
      assert.match(await bandMask(page), /^url\("data:image\/svg\+xml,/);
      await page.locator('button[data-tab="viaje"]').click();
      await page.waitForLoadState('networkidle');
      await page.screenshot({
        path: join(shotsDir, `stories-quotes-cronica-${scheme}.png`),
        fullPage: true,
        animations: 'disabled',
      });
      await page.close();
    }
  });

  it('switch to the zen garden, with its lantern, in every language', async () => {
    await choose('jardin_zen');
    try {
      for (const lang of LANGUAGES) {
        await session.call('set_setting', { key: 'tema_idioma', value: lang });
        const words = await shownTexts(lang, 'jardin_zen');
        for (const scheme of /** @type {const} */ (['light', 'dark'])) {
          const page = await openPage('/', scheme);
          await page
            .locator('nav a[data-screen="registro"]')
            .and(page.locator(`[aria-label="${words.cronica}"]`))
            .waitFor();
          assert.equal(await countOnce(page.locator('.tema-llama.sin-arte'), 0), 0, `${lang}: the lantern`);
          assert.match(await bandMask(page), /^url\(/);
          await page.waitForLoadState('networkidle');
          await page.screenshot({
            path: join(shotsDir, `stories-jardin-inicio-${lang}-${scheme}.png`),
            animations: 'disabled',
          });
          await page.close();
        }
      }
    } finally {
      await session.call('set_setting', { key: 'tema_idioma', value: 'en' });
    }
  });

  it("keep the garden's you-are-here marker and the node's name off the node it stands at", async () => {
    assert.equal(await setting('tema'), 'jardin_zen');
    for (const scheme of /** @type {const} */ (['light', 'dark'])) {
      const page = await openPage('/registro', scheme);
      await page.locator('button[data-tab="viaje"]').click();
      await page.locator('.mapa [data-caminante] image').waitFor();
      const boxes = await page.evaluate(() => {
        const box = (/** @type {Element | null | undefined} */ e) => {
          const r = /** @type {Element} */ (e).getBoundingClientRect();
          return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
        };
        const ring = document.querySelector('.mapa circle.anillo');
        const node = ring?.closest('g.nodo');
        return {
          ring: box(ring),
          picture: box(node?.querySelector('image')),
          name: box(node?.querySelector('text.nombre')),
          marker: box(document.querySelector('.mapa [data-caminante] image')),
        };
      });
      /** @param {typeof boxes.ring} a @param {typeof boxes.ring} b */
      const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
      assert.ok(apart(boxes.marker, boxes.ring), `${scheme}: the marker stands off the ring`);
      assert.ok(apart(boxes.marker, boxes.picture), `${scheme}: the marker leaves the torii whole`);
      assert.ok(apart(boxes.name, boxes.ring), `${scheme}: the name starts clear of the ring`);
      await page.screenshot({
        path: join(shotsDir, `stories-jardin-cronica-viaje-${scheme}.png`),
        fullPage: true,
        animations: 'disabled',
      });
      await page.close();
    }
  });

  it('shows the hiker in each appearance of Ajustes large enough to tell them apart', async () => {
    await choose('montana');
    const page = await openPage('/ajustes');
    const previews = page.locator('[data-variable="apariencia_personaje"] .apariencia-item img');
    assert.equal(await countOnce(previews, 3), 3);
    // The drawn part of each picture, as the page draws it: the figure, not its empty ground.
    const figures = await previews.evaluateAll((imgs) =>
      Promise.all(
        imgs.map(async (el) => {
          const img = /** @type {HTMLImageElement} */ (el);
          await img.decode();
          const { width, height } = img.getBoundingClientRect();
          const canvas = document.createElement('canvas');
          [canvas.width, canvas.height] = [Math.round(width), Math.round(height)];
          const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
          g.drawImage(img, 0, 0, canvas.width, canvas.height);
          const { data } = g.getImageData(0, 0, canvas.width, canvas.height);
          let [top, bottom] = [Infinity, -1];
          for (let i = 3; i < data.length; i += 4) {
            if (data[i] < 128) continue;
            const row = Math.floor(i / 4 / canvas.width);
            [top, bottom] = [Math.min(top, row), Math.max(bottom, row)];
          }
          return bottom - top + 1;
        }),
      ),
    );
    for (const tall of figures) assert.ok(tall >= 44, `a figure ${tall} px tall`);
    await page.close();
  });

  it("keep the mountain's night stars out of every screen's title and its line", async () => {
    /** @type {string[]} */
    const stray = [];
    const page = await openPage('/', 'dark');
    // The window's pixels as they are, without keeping a screenshot.
    const cdp = await page.context().newCDPSession(page);
    try {
      for (const width of [600, 1000]) {
        await page.setViewportSize({ width, height: 760 });
        // Inicio's head, and the screen whose line under the title is the tallest.
        for (const path of ['/', '/rutinas']) {
          await page.goto(session.origin + path);
          await page.locator('main[data-screen] .head nav').waitFor();
          await page.locator('.tema-capa[data-capa]').first().waitFor({ state: 'attached' });
          // The header and the line under it, from the title's top to the
          // line's foot, with the page hidden and the stars still at their
          // brightest, so that what shows there is what lies behind the page.
          const clip = await page.evaluate(() => {
            const boxes = [...document.querySelectorAll('main .head, main .sub, main .ctx-line')].map((el) =>
              el.getBoundingClientRect(),
            );
            const [top, bottom] = [Math.min(...boxes.map((r) => r.top)), Math.max(...boxes.map((r) => r.bottom))];
            const [left, right] = [Math.min(...boxes.map((r) => r.left)), Math.max(...boxes.map((r) => r.right))];
            return { x: left, y: top, width: right - left, height: bottom - top, scale: 1 };
          });
          await page.addStyleTag({
            content:
              'main, .composer { visibility: hidden !important; } .tema-capa::before { animation: none !important; }',
          });
          const { data } = await cdp.send('Page.captureScreenshot', { format: 'png', clip });
          const bright = await page.evaluate(async (png) => {
            const image = new Image();
            image.src = 'data:image/png;base64,' + png;
            await image.decode();
            const canvas = document.createElement('canvas');
            [canvas.width, canvas.height] = [image.width, image.height];
            const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
            g.drawImage(image, 0, 0);
            const { data } = g.getImageData(0, 0, image.width, image.height);
            let n = 0;
            for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 450) n++;
            return n;
          }, data);
          if (bright > 0) stray.push(`${path} at ${width} px: ${bright} star pixels in ${JSON.stringify(clip)}`);
        }
      }
    } finally {
      await cdp.detach();
      await page.close();
    }
    assert.deepEqual(stray, []);
  });

  // Text and fields drawn straight on the page lie on whatever the story
  // draws behind it (its sky, the schedule band, the flame), not on a card.
  it("write on the page's own ground legibly, and show Crónica's fields on it, with each story in both schemes", async () => {
    /** @type {string[]} */
    const faint = [];
    for (const id of BUILTIN) {
      await choose(id);
      const words = await shownTexts('en', id);
      for (const scheme of /** @type {const} */ (['light', 'dark'])) {
        const page = await openPage('/bandeja', scheme);
        /** @param {string} path */
        const show = async (path) => {
          await page.goto(session.origin + path);
          await page.locator(`nav a[data-screen="registro"][aria-label="${words.cronica}"]`).waitFor();
          await useScheme(page, scheme);
        };
        /** @param {string} where @param {import('playwright-core').Locator} line */
        const reads = async (where, line) => {
          const { ratio, text, ground } = await drawnContrast(line);
          if (ratio < 4.5) faint.push(`${id}, ${scheme}, ${where}: ${text} on ${ground}, ${ratio.toFixed(2)}:1`);
        };
        await show('/bandeja');
        await reads('the line under Tareas', page.locator('main p.sub'));
        await show('/rutinas');
        await reads('the line under Eventos', page.locator('main p.sub'));
        await show('/registro');
        await reads("Crónica's empty list", page.locator('main p.empty'));
        await page.locator('.rtab-chip').click();
        await page.locator('.search input[type="search"]').fill('nada por aquí');
        await page.locator('.search .chip[aria-label]').click();
        const fields = ['.search input[type="search"]', '.dates input >> nth=0', '.dates input >> nth=1'];
        const shown = await fieldContrasts(
          page,
          fields.map((f) => page.locator(f)),
        );
        shown.forEach(({ ratio, edge, fill, ground }, i) => {
          if (ratio < 3)
            faint.push(`${id}, ${scheme}, ${fields[i]}: ${edge} and ${fill} on ${ground}, ${ratio.toFixed(2)}:1`);
        });
        await reads("Crónica's search that finds nothing", page.locator('main p.empty'));
        await page.screenshot({ path: join(shotsDir, `stories-${id}-suelo-${scheme}.png`), animations: 'disabled' });
        await page.close();
      }
    }
    assert.deepEqual(faint, []);
  });

  it('threw no page error', () => {
    assert.deepEqual(pageErrors, []);
  });
});

// The garden's scene, composed from its pieces as they stand with K anchors
// reached (and, last, every object earned), drawn to its own size. The
// pieces' drawings are inlined so the page needs nothing else.
describe('the garden scene', () => {
  it('grows one corner per anchor, in both schemes', async () => {
    /** @type {import('esbuild').Plugin} */
    const assets = {
      name: 'assets',
      setup(build) {
        build.onResolve({ filter: /\?(raw|url)$/ }, (a) => ({
          path: join(a.resolveDir, a.path.replace(/\?(raw|url)$/, '')),
          namespace: a.path.endsWith('?raw') ? 'raw' : 'url',
        }));
        build.onLoad({ filter: /.*/, namespace: 'raw' }, (a) => ({
          contents: readFileSync(a.path, 'utf8'),
          loader: 'text',
        }));
        build.onLoad({ filter: /.*/, namespace: 'url' }, (a) => ({
          contents: readFileSync(a.path),
          loader: 'dataurl',
        }));
      },
    };
    const out = await bundle({
      stdin: {
        contents: `export { JARDIN_ESTRUCTURA } from './story/builtin/jardin_zen/pack';\nexport { apareceHolds } from './story/journey/conditions';`,
        resolveDir: ui,
        loader: 'ts',
      },
      bundle: true,
      format: 'esm',
      write: false,
      plugins: [assets],
    });
    const page = await session.context.newPage();
    try {
      await page.setViewportSize({ width: 960, height: 570 });
      for (const [k, all] of /** @type {const} */ ([
        [1, false],
        [4, false],
        [8, false],
        [12, false],
        [12, true],
      ])) {
        for (const oscuro of [false, true]) {
          await page.setContent(
            `<body style="margin:0;background:${oscuro ? '#141a15' : '#f4efdf'}"><div id="escena"></div></body>`,
          );
          await page.evaluate(
            async ({ code, k, all, oscuro }) => {
              const m = await import(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
              const escena = m.JARDIN_ESTRUCTURA.escena;
              const objetos = new Set(
                all ? m.JARDIN_ESTRUCTURA.objetos.map((/** @type {{ id: string }} */ o) => o.id) : [],
              );
              const ctx = {
                nivel: 1,
                anclasHechas: k,
                objetosGanados: objetos,
                logros: [],
                variables: {},
                oscuro,
                elecciones: {},
              };
              const scale = 960 / escena.ancho;
              const box = /** @type {HTMLElement} */ (document.getElementById('escena'));
              Object.assign(box.style, { position: 'relative', width: '960px', height: `${escena.alto * scale}px` });
              const loads = [];
              for (const p of escena.piezas) {
                if (!m.apareceHolds(p.aparece, ctx, null, p.id)) continue;
                const img = document.createElement('img');
                img.src = typeof p.arte === 'string' ? p.arte : oscuro ? p.arte.oscuro : p.arte.claro;
                Object.assign(img.style, {
                  position: 'absolute',
                  left: `${(p.x - p.w / 2) * scale}px`,
                  top: `${(p.y - p.h / 2) * scale}px`,
                  width: `${p.w * scale}px`,
                  height: `${p.h * scale}px`,
                  zIndex: String(Math.round((p.z ?? 0) * 10)),
                });
                box.append(img);
                loads.push(img.decode());
              }
              await Promise.all(loads);
            },
            { code: out.outputFiles[0].text, k, all, oscuro },
          );
          const name = `stories-jardin-escena-${k}${all ? '-todo' : ''}-${oscuro ? 'dark' : 'light'}.png`;
          await page.screenshot({ path: join(shotsDir, name) });
        }
      }
    } finally {
      await page.close();
    }
  });
});
