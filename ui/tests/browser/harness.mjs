// What every browser suite shares: a dev host on a free loopback port with a
// fresh data folder, and Debian's Chromium with a fresh profile and config
// folder, all removed again by `close`.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build as bundle } from 'esbuild';
import { chromium } from 'playwright-core';
import { TABLE_PARTS } from '../../base/texts/consistency.mjs';
import { newFindings } from './a11y.mjs';

/**
 * @typedef {object} Session
 * @property {string} origin
 * @property {string} dataDir the dev host's data folder
 * @property {import('playwright-core').BrowserContext} context
 * @property {(name: string, args: Record<string, unknown>) => Promise<unknown>} call
 * @property {() => Promise<void>} close
 */

const here = dirname(fileURLToPath(import.meta.url));

/**
 * A language's texts as the interface ships them: its first table and
 * Ajustes' own, as one.
 * @param {string} lang
 * @returns {Record<string, string>}
 */
export const texts = (lang) =>
  Object.assign(
    {},
    ...TABLE_PARTS.map((part) =>
      JSON.parse(readFileSync(join(here, '../../base/texts', `${part}${lang}.json`), 'utf8')),
    ),
  );

// The story active on a fresh start.
export const DEFAULT_STORY = 'montana';

/**
 * A built-in story's texts in one language, read from its own module (bundled
 * in memory with the interface's esbuild, its inline drawings as text).
 * @param {string} story
 * @param {string} lang
 * @returns {Promise<{ nombre: string, vocabulario?: Record<string, string | string[]> }>}
 */
export function storyTexts(story, lang) {
  const key = `${story}/${lang}`;
  let texts = bundledTexts.get(key);
  if (!texts) bundledTexts.set(key, (texts = bundleStoryTexts(story, lang)));
  return texts;
}

// Each story's texts are bundled once a run: a suite asks for the same ones
// many times over.
/** @type {Map<string, Promise<{ nombre: string, vocabulario?: Record<string, string | string[]> }>>} */
const bundledTexts = new Map();

/**
 * @param {string} story
 * @param {string} lang
 * @returns {Promise<{ nombre: string, vocabulario?: Record<string, string | string[]> }>}
 */
async function bundleStoryTexts(story, lang) {
  /** @type {import('esbuild').Plugin} */
  const raw = {
    name: 'raw',
    setup(build) {
      build.onResolve({ filter: /\?raw$/ }, (a) => ({
        path: join(a.resolveDir, a.path.slice(0, -4)),
        namespace: 'raw',
      }));
      build.onLoad({ filter: /.*/, namespace: 'raw' }, (a) => ({
        contents: readFileSync(a.path, 'utf8'),
        loader: 'text',
      }));
    },
  };
  const out = await bundle({
    entryPoints: [join(here, '../../story/builtin', story, 'texts', `${lang}.ts`)],
    bundle: true,
    format: 'esm',
    platform: 'node',
    write: false,
    plugins: [raw],
  });
  const dir = mkdtempSync(join(tmpdir(), 'nuvel-story-texts-'));
  try {
    const file = join(dir, 'texts.mjs');
    writeFileSync(file, out.outputFiles[0].text);
    return (await import(pathToFileURL(file).href))[lang];
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * The texts a person reads in a language while a built-in story is active: the
 * interface's table with the story's own words in place of those it renames
 * (every built-in story has texts in every interface language, so its words
 * win). A list the story gives stays the table's, since the page shows one of
 * its elements a day.
 * @param {string} lang
 * @param {string} [story]
 * @returns {Promise<Record<string, string>>}
 */
export async function shownTexts(lang, story = DEFAULT_STORY) {
  const { vocabulario = {} } = await storyTexts(story, lang);
  /** @type {Record<string, string>} */
  const shown = texts(lang);
  for (const [key, word] of Object.entries(vocabulario)) if (typeof word === 'string') shown[key] = word;
  return shown;
}

/**
 * Waits until `check` answers true, polled from here rather than in the page,
 * whose timers may stand still.
 * @param {() => Promise<boolean>} check
 */
export async function eventually(check, ms = 30_000) {
  if (!(await settled(check, Boolean, ms))) throw new Error('condition not met in time');
}

/**
 * Reads `read` until `ok` holds of its answer or the time is up, and answers
 * the last reading: a check right after an action asserts on it, so a page
 * still drawing is waited for, and one that never gets there fails showing
 * what it holds.
 * @template T
 * @param {() => Promise<T>} read
 * @param {(value: T) => boolean} ok
 * @returns {Promise<T>}
 */
export async function settled(read, ok, ms = 30_000) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (ok(value) || Date.now() > until) return value;
    await new Promise((r) => setTimeout(r, 50));
  }
}

/**
 * How many elements match once the count is `n`, or the time is up.
 * @param {import('playwright-core').Locator} locator @param {number} n
 */
export const countOnce = (locator, n) =>
  settled(
    () => locator.count(),
    (c) => c === n,
  );

/**
 * An element's text once it is `text`, or the time is up.
 * @param {import('playwright-core').Locator} locator @param {string | null | undefined} text
 */
export const textOnce = (locator, text) =>
  settled(
    () => locator.textContent(),
    (t) => t === text,
  );

/**
 * An element's attribute once it is `value`, or the time is up.
 * @param {import('playwright-core').Locator} locator @param {string} name @param {string | null | undefined} value
 */
export const attributeOnce = (locator, name, value) =>
  settled(
    () => locator.getAttribute(name),
    (v) => v === value,
  );

/**
 * The colours of a screenshot's pixels, each `0xrrggbb`, row by row, as the
 * page decodes the image (Node has no PNG reader of its own).
 * @param {import('playwright-core').Page} page @param {Buffer} png
 * @returns {Promise<number[]>}
 */
export const screenshotPixels = (page, png) =>
  page.evaluate(async (shot) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + shot;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.width;
    canvas.height = img.height;
    const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    g.drawImage(img, 0, 0);
    const { data } = g.getImageData(0, 0, img.width, img.height);
    const pixels = [];
    for (let i = 0; i < data.length; i += 4) pixels.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return pixels;
  }, png.toString('base64'));

// Each page's own screenshot, before the accessibility check wraps it (in
// `openSession`), for `uncheckedScreenshot`.
/** @type {WeakMap<import('playwright-core').Page, import('playwright-core').Page['screenshot']>} */
const uncheckedShots = new WeakMap();

/**
 * A screenshot taken without the accessibility check that every page shot
 * gets, for a suite that measures one thing of a page many times over (the
 * pixels of many small parts of it, one state after another) and leaves the
 * page as a whole to the suites that keep its screenshots.
 * @param {import('playwright-core').Page} page
 * @param {import('playwright-core').PageScreenshotOptions} options
 */
export const uncheckedScreenshot = (page, options) => (uncheckedShots.get(page) ?? page.screenshot.bind(page))(options);

/**
 * The colours of a part of the window (`clip`, in the window's CSS pixels),
 * as `screenshotPixels` answers them, once its animations and transitions
 * have come to their end; unchecked.
 * @param {import('playwright-core').Page} page
 * @param {{ x: number, y: number, width: number, height: number }} clip
 */
export const regionPixels = async (page, clip) =>
  screenshotPixels(page, await uncheckedScreenshot(page, { animations: 'disabled', clip }));

/**
 * The relative luminance of a colour: `0xrrggbb`, or a computed `rgb(…)`, or
 * `color(srgb …)` for a mix.
 * @param {number | string} colour
 */
function luminance(colour) {
  const channels =
    typeof colour === 'number'
      ? [colour >> 16, (colour >> 8) & 255, colour & 255].map((c) => c / 255)
      : (colour.match(/[\d.]+/g) ?? []).slice(0, 3).map((v) => Number(v) / (colour.startsWith('color(') ? 1 : 255));
  const [r, g, b] = channels.map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/**
 * The contrast ratio of two colours, as WCAG counts it.
 * @param {number | string} a @param {number | string} b
 */
export function contrast(a, b) {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

/**
 * How an element's text reads against its ground as the page draws it: from
 * a screenshot of the element, the commonest colour is the ground and the
 * colour whose luminance lies farthest from it the text's. Answers the
 * contrast ratio and both colours as `#rrggbb`.
 * @param {import('playwright-core').Locator} locator
 * @returns {Promise<{ ratio: number, text: string, ground: string }>}
 */
export async function drawnContrast(locator) {
  const pixels = await screenshotPixels(locator.page(), await locator.screenshot({ animations: 'disabled' }));
  const ground = commonest(pixels);
  const away = (/** @type {number} */ rgb) => Math.abs(luminance(rgb) - luminance(ground));
  const text = [...new Set(pixels)].reduce((a, b) => (away(b) > away(a) ? b : a));
  return { ratio: contrast(text, ground), text: hexOf(text), ground: hexOf(ground) };
}

/**
 * The colour most pixels have.
 * @param {number[]} pixels
 */
function commonest(pixels) {
  /** @type {Map<number, number>} */
  const seen = new Map();
  for (const rgb of pixels) seen.set(rgb, (seen.get(rgb) ?? 0) + 1);
  return [...seen].reduce((a, b) => (b[1] > a[1] ? b : a))[0];
}

const hexOf = (/** @type {number} */ rgb) => '#' + rgb.toString(16).padStart(6, '0');

/**
 * How form fields stand out from the ground around them as the page draws
 * them, from one screenshot of the page: for each field the commonest colour
 * of a band a few pixels out from it is the ground, against which are set the
 * colour of its edge (of its two outermost rows of pixels, clear of its
 * rounded corners, the one standing out most) and its fill (the commonest
 * inside it). Answers, field by field, the larger contrast and the colours.
 * @param {import('playwright-core').Page} page @param {import('playwright-core').Locator[]} fields
 * @returns {Promise<{ ratio: number, edge: string, fill: string, ground: string }[]>}
 */
export async function fieldContrasts(page, fields) {
  const boxes = await Promise.all(fields.map((f) => f.boundingBox()));
  const { width, height } = /** @type {{ width: number, height: number }} */ (page.viewportSize());
  const pixels = await screenshotPixels(page, await page.screenshot({ animations: 'disabled' }));
  const at = (/** @type {number} */ x, /** @type {number} */ y) =>
    x >= 0 && y >= 0 && x < width && y < height ? [pixels[y * width + x]] : [];
  /** @param {number} x0 @param {number} y0 @param {number} x1 @param {number} y1 */
  const area = (x0, y0, x1, y1) => {
    const out = [];
    for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) out.push(...at(x, y));
    return out;
  };
  return boxes.map((box) => {
    assert.ok(box, 'a field is not shown');
    const [x0, y0] = [Math.floor(box.x), Math.floor(box.y)];
    const [x1, y1] = [Math.ceil(box.x + box.width), Math.ceil(box.y + box.height)];
    const ground = commonest([
      ...area(x0, y0 - 6, x1, y0 - 3),
      ...area(x0, y1 + 3, x1, y1 + 6),
      ...area(x0 - 6, y0, x0 - 3, y1),
      ...area(x1 + 3, y0, x1 + 6, y1),
    ]);
    const rows = [...area(x0 + 12, y0, x1 - 12, y0 + 2), ...area(x0 + 12, y1 - 2, x1 - 12, y1)];
    const edge = rows.reduce((a, b) => (contrast(b, ground) > contrast(a, ground) ? b : a));
    const fill = commonest(area(x0 + 4, y0 + 4, x1 - 4, y1 - 4));
    return {
      ratio: Math.max(contrast(edge, ground), contrast(fill, ground)),
      edge: hexOf(edge),
      fill: hexOf(fill),
      ground: hexOf(ground),
    };
  });
}

/**
 * What a colour of the page's theme (a custom property, `--tema-aviso`)
 * comes to where `locator` stands, in the form computed styles answer; null
 * when the theme has no such colour.
 * @param {import('playwright-core').Locator} locator @param {string} property
 * @returns {Promise<string | null>}
 */
export const themeColour = (locator, property) =>
  locator.evaluate((el, property) => {
    if (getComputedStyle(el).getPropertyValue(property).trim() === '') return null;
    const probe = document.createElement('span');
    probe.style.color = `var(${property})`;
    el.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, property);

/**
 * Fails unless `line` is drawn as a warning: in the theme's warning colour
 * rather than its success one, at 4.5:1 or more against its ground as drawn.
 * @param {import('playwright-core').Locator} line @param {string} scheme
 */
export async function assertWarning(line, scheme) {
  const drawn = await line.evaluate((el) => getComputedStyle(el).color);
  const warning = await themeColour(line, '--tema-aviso');
  assert.ok(warning, `${scheme}: the theme has no warning colour`);
  assert.notEqual(warning, await themeColour(line, '--tema-inter-texto'), scheme);
  assert.equal(drawn, warning, `${scheme}: drawn in ${drawn}, not in the warning colour`);
  const { ratio, text, ground } = await drawnContrast(line);
  assert.ok(ratio >= 4.5, `${scheme}: ${text} on ${ground} reads at ${ratio.toFixed(2)}:1`);
}

/**
 * Puts a page in a colour scheme and waits until its ground has faded to it.
 * @param {import('playwright-core').Page} page @param {'light' | 'dark'} scheme
 */
export async function useScheme(page, scheme) {
  await page.emulateMedia({ colorScheme: scheme });
  await eventually(() =>
    page.evaluate((dark) => {
      const [r, g, b] = (getComputedStyle(document.body).backgroundColor.match(/\d+/g) ?? []).map(Number);
      return document.body.getAnimations().length === 0 && r + g + b < 384 === dark;
    }, scheme === 'dark'),
  );
}

/**
 * Screenshots of a page in the light and the dark scheme (`NAME-SCHEME.png`),
 * each once the page ground has faded to it; the page is left light.
 * @param {import('playwright-core').Page} page @param {string} dir @param {string} name
 */
export async function shootBothSchemes(page, dir, name) {
  for (const scheme of /** @type {const} */ (['light', 'dark'])) {
    await useScheme(page, scheme);
    await page.screenshot({ path: join(dir, `${name}-${scheme}.png`) });
  }
  await page.emulateMedia({ colorScheme: 'light' });
}

// Where a page keeps the notifications it raised (see `openSession`).
const SHOWN_NOTIFICATIONS = '__nuvelNotificationsShown';

/**
 * The notifications a page has raised so far, in order, as its scripts
 * handed them to the shell: read in the page itself, so a request still on
 * its way to the dev host is counted, and another page's raise is not.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<{ title: string, body: string }[]>}
 */
export const notificationsShown = (page) =>
  page.evaluate((key) => [.../** @type {any} */ (window)[key]], SHOWN_NOTIFICATIONS);

// A suite's whole deadline, below the test runner's limit (tests/ui/CMakeLists.txt):
// a suite that hangs fails on its own and ends the dev host and the browser,
// rather than being killed with them left behind. Far above what any suite
// takes, so a busy machine slows a suite down without failing it.
const DEADLINE_MS = 840_000;

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * @param {string} devhostPath
 * @param {string} dataDir
 * @param {Record<string, string>} env
 * @returns {Promise<{ child: import('node:child_process').ChildProcess, origin: string }>}
 */
function startDevhost(devhostPath, dataDir, env) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(devhostPath, ['--data-dir', dataDir, '--port', '0'], {
      stdio: ['ignore', 'pipe', 'inherit'],
      env: { ...process.env, ...env },
    });
    const timer = setTimeout(() => reject(new Error('nuvel-devhost did not start within 20 s')), 20_000);
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)\//);
      if (found) {
        clearTimeout(timer);
        resolvePromise({ child, origin: found[1] });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`nuvel-devhost ended with status ${code}`));
    });
  });
}

/**
 * Starts the dev host and the browser; `devhostEnv` adds to the dev host's
 * environment.
 * @param {string} devhostPath
 * @param {{ devhostEnv?: Record<string, string> }} [options]
 * @returns {Promise<Session>}
 */
export async function openSession(devhostPath, { devhostEnv = {} } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), 'nuvel-browser-'));
  mkdirSync(join(scratch, 'xdg'));
  /** @type {import('node:child_process').ChildProcess | undefined} */
  let devhost;
  /** @type {import('playwright-core').BrowserContext | undefined} */
  let context;
  const watchdog = setTimeout(() => {
    console.error(`the browser checks did not finish within ${DEADLINE_MS / 1000} s`);
    devhost?.kill('SIGKILL');
    rmSync(scratch, { recursive: true, force: true });
    process.exit(1); // Playwright ends the browsers it launched as the process exits
  }, DEADLINE_MS);
  watchdog.unref();
  /** @type {string[]} */
  const findings = [];
  const close = async () => {
    clearTimeout(watchdog);
    await context?.close();
    // The dev host may still be writing into the scratch folder (a sync file,
    // the database's journal) until it has ended.
    if (devhost && devhost.exitCode === null && devhost.signalCode === null) {
      const ended = new Promise((resolveEnded) => devhost?.once('exit', resolveEnded));
      devhost.kill();
      await ended;
    }
    rmSync(scratch, { recursive: true, force: true, maxRetries: 3 });
    assert.deepEqual([...new Set(findings)], [], 'accessibility findings on the pages shot');
  };
  try {
    const dataDir = join(scratch, 'data');
    const started = await startDevhost(devhostPath, dataDir, devhostEnv);
    devhost = started.child;
    const { origin } = started;
    const browser = await chromium.launchPersistentContext(join(scratch, 'profile'), {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_ARGS,
      locale: 'en-US',
      viewport: { width: 600, height: 760 },
      env: { ...process.env, XDG_CONFIG_HOME: join(scratch, 'xdg'), HOME: scratch },
    });
    context = browser;
    // Every page shot is checked for accessibility as it stands; the findings
    // fail the suite when it closes.
    browser.on('page', (page) => {
      const shoot = page.screenshot.bind(page);
      uncheckedShots.set(page, shoot);
      page.screenshot = async (options) => {
        const where = options?.path ? basename(options.path, '.png') : page.url();
        // axe runs on the page's timers: a page whose clock the suite holds
        // still is shot unchecked.
        const ticking = await Promise.race([
          page.evaluate(() => new Promise((done) => setTimeout(() => done(true), 0))).catch(() => false),
          new Promise((done) => setTimeout(() => done(false), 1000)),
        ]);
        // A page a suite builds itself (set as content, not served) is not the
        // interface's markup.
        if (ticking && !page.url().startsWith('about:')) findings.push(...(await newFindings(page, where)));
        return shoot(options);
      };
    });
    // Stands in for the desktop shell's page script, which turns the page's
    // Notification object into the shell's notification plugin (here the dev
    // host's recording double). The page also keeps what it raised, for
    // `notificationsShown`.
    await browser.addInitScript((key) => {
      /** @param {string} name @param {unknown} args */
      const plugin = (name, args) =>
        fetch('/__plugin/' + encodeURIComponent(name), { method: 'POST', body: JSON.stringify(args) }).then((r) =>
          r.json(),
        );
      /** @type {{ title: string, body: string }[]} */
      const shown = [];
      Object.defineProperty(window, key, { value: shown });
      class Notification {
        /** @param {string} title @param {{ body?: string }} [options] */
        constructor(title, options) {
          const body = options?.body == null ? '' : String(options.body);
          shown.push({ title: String(title), body });
          plugin('notification|notify', { options: { title: String(title), body } });
        }
        static get permission() {
          return 'default';
        }
        static requestPermission() {
          return plugin('notification|request_permission', {}).then((a) => a.ok);
        }
      }
      Object.defineProperty(window, 'Notification', { value: Notification, writable: true, configurable: true });
    }, SHOWN_NOTIFICATIONS);
    /** @type {Session['call']} */
    const call = async (name, args) => {
      const response = await fetch(`${origin}/__invoke/${name}`, { method: 'POST', body: JSON.stringify(args) });
      const reply = await response.json();
      assert.ok('ok' in reply, `${name} failed: ${reply.err}`);
      return reply.ok;
    };
    return { origin, dataDir, context: browser, call, close };
  } catch (e) {
    await close();
    throw e;
  }
}
