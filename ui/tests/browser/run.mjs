// Browser checks of the interface against the real native side: Debian's
// Chromium drives the embedded interface served by nuvel-devhost.
//
//   node tests/browser/run.mjs DEVHOST SCREENSHOT_DIR
//
// Each run gets a fresh data folder, browser profile and config folder.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  attributeOnce,
  contrast,
  countOnce,
  eventually,
  notificationsShown,
  openSession,
  settled,
  shootBothSchemes,
  shownTexts,
  textOnce,
  texts,
} from './harness.mjs';

/** @typedef {import('playwright-core').BrowserContext} BrowserContext */
/** @typedef {import('playwright-core').Page} Page */
/** @typedef {Window & { sameDocument?: boolean, slides?: string[] }} MarkedWindow */
/** @typedef {{ name: string, args: any }} PluginCall */

// What the page says in English while the default story is active.
const shown = await shownTexts('en');

const here = dirname(fileURLToPath(import.meta.url));
const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));

/** @type {import('./harness.mjs').Session | undefined} */
let session;
/** @type {string} */
let origin;
/** @type {BrowserContext} */
let context;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} name @param {Record<string, unknown>} args */
const call = (name, args) => /** @type {import('./harness.mjs').Session} */ (session).call(name, args);

// The rows a list command answers.
/** @param {string} name @returns {Promise<Array<Record<string, any> & { id: number }>>} */
const rows = async (name) => /** @type {any} */ (await call(name, {}));

// Puts settings back as a test found them, one after another.
/** @param {[key: string, value: string][]} pairs */
async function storeSettings(pairs) {
  for (const [key, value] of pairs) await call('set_setting', { key, value });
}

/** @param {string} path @param {{ colorScheme?: 'light' | 'dark' }} [options] */
async function openPage(path, { colorScheme = 'light' } = {}) {
  const page = await context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
  await page.emulateMedia({ colorScheme });
  await page.goto(origin + path);
  return page;
}

// A screen has rendered once its frame names it.
/** @param {Page} page */
async function shownScreen(page) {
  const frame = page.locator('main[data-screen]');
  await frame.waitFor();
  return frame.getAttribute('data-screen');
}

before(async () => {
  // No keyring service: a bus address where nothing listens, so the suite
  // never reaches a developer's own keyring.
  session = await openSession(devhostPath, {
    devhostEnv: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/nuvel-test-bus' },
  });
  ({ origin, context } = session);
  // The browser answers in English unless the stored preference says otherwise.
  await call('set_setting', { key: 'tema_idioma', value: 'en' });
});

after(async () => {
  await session?.close();
});

describe('routes', () => {
  const en = shown;
  /** @type {[path: string, screen: string, title: string | null][]} */
  const screens = [
    ['/', 'vuro', null],
    ['/bandeja', 'tareas', en.tareas_titulo],
    ['/bandeja/', 'tareas', en.tareas_titulo],
    ['/rutinas', 'rutinas', en.eventos_titulo],
    ['/registro', 'registro', en.cronica],
    ['/ajustes', 'ajustes', en.ajustes_label],
    ['/ajustes/?x=1', 'ajustes', en.ajustes_label],
  ];
  for (const [path, screen, title] of screens) {
    it(`${path} shows ${screen}`, async () => {
      const page = await openPage(path);
      assert.equal(await shownScreen(page), screen);
      if (title) assert.equal(await textOnce(page.locator('main h1'), title), title);
      assert.equal(await attributeOnce(page.locator('nav a.ni.active'), 'data-screen', screen), screen);
      await page.close();
    });
  }

  for (const [path, message] of [
    ['/Bandeja', 'Not Found'],
    ['/nada', 'Not Found'],
    ['/editor', 'Not found'],
  ]) {
    it(`${path} shows the 404 page with "${message}"`, async () => {
      const page = await openPage(path);
      await page.locator('h1').waitFor();
      assert.equal(await page.locator('h1').textContent(), '404');
      assert.equal(await page.locator('p').textContent(), message);
      assert.equal(await countOnce(page.locator('nav'), 0), 0);
      await page.close();
    });
  }

  it('opens Crónica on the tab its address names', async () => {
    for (const [query, tab] of [
      ['?tab=logros', 'logros'],
      ['?tab=viaje', 'viaje'],
      ['?tab=otra', 'diario'],
      ['', 'diario'],
    ]) {
      const page = await openPage('/registro' + query);
      await page.locator('button.rtab.on[data-tab]').waitFor();
      assert.equal(await attributeOnce(page.locator('button.rtab.on[data-tab]'), 'data-tab', tab), tab, query);
      await page.close();
    }
  });
});

describe('navigation row', () => {
  it('moves between the screens inside one document', async () => {
    const page = await openPage('/');
    assert.equal(await shownScreen(page), 'vuro');
    // A full page load would drop this mark.
    await page.evaluate(() => void Object.assign(window, { sameDocument: true }));
    for (const [screen, path] of [
      ['tareas', '/bandeja'],
      ['rutinas', '/rutinas'],
      ['registro', '/registro'],
      ['ajustes', '/ajustes'],
      ['vuro', '/'],
    ]) {
      await page.locator(`nav a[data-screen="${screen}"]`).click();
      await page.waitForURL(origin + path);
      await page.locator(`main[data-screen="${screen}"]`).waitFor();
      assert.equal(await attributeOnce(page.locator('nav a.ni.active'), 'data-screen', screen), screen);
    }
    assert.equal(await page.evaluate(() => /** @type {MarkedWindow} */ (window).sameDocument), true);
    await page.goBack();
    await page.locator('main[data-screen="ajustes"]').waitFor();
    await page.close();
  });

  it('labels its items from the texts of the interface language', async () => {
    // Ajustes marks no screen as cleared.
    const page = await openPage('/ajustes');
    await shownScreen(page);
    const labels = await page
      .locator('nav a.ni')
      .evaluateAll((links) => links.map((a) => a.getAttribute('aria-label')));
    assert.deepEqual(labels, [
      shown.nav_inicio,
      shown.tareas_titulo,
      shown.eventos_titulo,
      shown.cronica,
      shown.ajustes_label,
    ]);
    assert.equal(await countOnce(page.locator('nav .badge'), 0), 0);
    await page.close();
  });
});

describe('one frame', () => {
  it('keeps the navigation, the margins and the title size from screen to screen', async () => {
    const page = await openPage('/');
    try {
      for (const width of [600, 1000]) {
        await page.setViewportSize({ width, height: 760 });
        /** @type {Record<string, unknown>[]} */
        const frames = [];
        for (const [screen, path] of [
          ['vuro', '/'],
          ['tareas', '/bandeja'],
          ['rutinas', '/rutinas'],
          ['registro', '/registro'],
          ['ajustes', '/ajustes'],
        ]) {
          await page.goto(origin + path);
          await page.locator(`main[data-screen="${screen}"] nav a.ni`).first().waitFor();
          frames.push(
            await page.evaluate(() => {
              const main = /** @type {HTMLElement} */ (document.querySelector('main[data-screen]'));
              const style = getComputedStyle(main);
              const box = main.getBoundingClientRect();
              const nav = /** @type {HTMLElement} */ (main.querySelector('nav')).getBoundingClientRect();
              const title = /** @type {HTMLElement} */ (main.querySelector('h1, .ctx-title'));
              return {
                contentLeft: Math.round(box.left + parseFloat(style.paddingLeft)),
                contentRight: Math.round(box.right - parseFloat(style.paddingRight)),
                navRight: Math.round(nav.right),
                navTop: Math.round(nav.top),
                titleSize: getComputedStyle(title).fontSize,
              };
            }),
          );
        }
        for (const frame of frames.slice(1)) assert.deepEqual(frame, frames[0], `at ${width} px`);
      }
    } finally {
      await page.close();
    }
  });
});

// Before any check installs the page clock, which stays with the whole
// browser context: its animation callbacks come on its own timers, not with
// the frames the page paints.
describe('first frames', () => {
  it('paints every frame from the first in the system scheme, whichever story grounds the page', async () => {
    // The default story and one whose ground has another hue.
    try {
      for (const story of ['montana', 'jardin_zen']) {
        await call('set_setting', { key: 'tema', value: story });
        for (const scheme of /** @type {const} */ (['light', 'dark'])) {
          const page = await context.newPage();
          page.on('pageerror', (e) => pageErrors.push(`/: ${e.message}`));
          await page.emulateMedia({ colorScheme: scheme });
          await page.addInitScript({ path: join(here, 'first-grounds.js') });
          await page.goto(origin + '/');
          /** @type {{ done: boolean, frames: { shade: string, darkClass: boolean }[] }} */
          const watch = await settled(
            () => page.evaluate(() => /** @type {any} */ (window).__firstGrounds),
            (w) => w.done,
          );
          assert.ok(
            watch.done,
            `${story} in a ${scheme} system: the frames stopped at ${JSON.stringify(watch.frames)}`,
          );
          const { frames } = watch;
          const off = frames.filter((f) => f.shade !== scheme || f.darkClass !== (scheme === 'dark'));
          assert.deepEqual(off, [], `${story} in a ${scheme} system: frames in another scheme`);
          await page.close();
        }
      }
    } finally {
      await call('set_setting', { key: 'tema', value: 'montana' });
    }
  });
});

describe('idle return', () => {
  it('returns to Inicio after 120 s without input, and input restarts the wait', async () => {
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(origin + '/ajustes');
    assert.equal(await shownScreen(page), 'ajustes');
    await page.clock.runFor(100_000);
    await page.mouse.move(50, 50);
    await page.mouse.move(60, 60);
    await page.clock.runFor(100_000);
    assert.equal(new URL(page.url()).pathname, '/ajustes');
    await page.keyboard.press('Shift');
    await page.clock.runFor(119_000);
    assert.equal(new URL(page.url()).pathname, '/ajustes');
    await page.clock.runFor(2_000);
    await page.locator('main[data-screen="vuro"]').waitFor();
    assert.equal(new URL(page.url()).pathname, '/');
    // Inicio itself keeps no timer.
    await page.clock.runFor(300_000);
    assert.equal(new URL(page.url()).pathname, '/');
    await page.close();
  });
});

describe('colour scheme', () => {
  for (const scheme of /** @type {const} */ (['light', 'dark'])) {
    it(`follows a ${scheme} system scheme from the first paint`, async () => {
      const page = await openPage('/bandeja', { colorScheme: scheme });
      await shownScreen(page);
      const dark = await page.evaluate(() => document.documentElement.classList.contains('oscuro'));
      assert.equal(dark, scheme === 'dark');
      const look = await page.evaluate(() => {
        const root = getComputedStyle(document.documentElement);
        return {
          suave: root.getPropertyValue('--tema-inter-suave').trim(),
          body: getComputedStyle(document.body).backgroundColor,
        };
      });
      // The default story's own surfaces (#e6f4e6 and #16302a for this one,
      // its page #f4f9ee and #070b09) turned to the hue of its default accent.
      assert.deepEqual(
        look,
        scheme === 'dark'
          ? { suave: '#16301c', body: 'rgb(7, 11, 8)' }
          : { suave: '#e6f4e9', body: 'rgb(238, 249, 240)' },
      );
      await page.close();
    });
  }
});

// The form controls take their colours from the page's styles, which the
// desktop window's web view otherwise draws in its own (tests/shell's
// controls test measures them there): the engine's scheme follows the page's,
// and the lists and a placeholder read on their grounds (4.5:1).
describe('form controls', () => {
  for (const scheme of /** @type {const} */ (['light', 'dark'])) {
    it(`take the page's colours in the ${scheme} scheme`, async () => {
      const page = await openPage('/ajustes', { colorScheme: scheme });
      await page.locator('[data-action="add-horario"]').click();
      const name = await page.locator('.heditor .hname').evaluate((el) => ({
        text: getComputedStyle(el, '::placeholder').color,
        ground: getComputedStyle(el).backgroundColor,
      }));
      await page.locator('.atab[data-tab="avanzado"]').click();
      await page.locator('.lang-sel').first().waitFor();
      const lists = await page.locator('select').evaluateAll((all) =>
        all.map((el) => {
          const style = getComputedStyle(el);
          return { appearance: style.appearance, text: style.color, ground: style.backgroundColor };
        }),
      );
      const reads = (/** @type {{ text: string, ground: string }} */ c) =>
        contrast(c.text, c.ground) >= 4.5 || `${c.text} on ${c.ground}`;
      assert.deepEqual(
        {
          scheme: await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme),
          placeholder: reads(name),
          lists: lists.map((l) => [l.appearance, reads(l)]),
        },
        {
          scheme,
          placeholder: true,
          lists: [
            ['none', true],
            ['none', true],
          ],
        },
      );
      await page.close();
    });
  }
});

describe('interface language', () => {
  it('follows tema_idioma stored through set_setting', async () => {
    try {
      for (const lang of ['es', 'de']) {
        await call('set_setting', { key: 'tema_idioma', value: lang });
        const page = await openPage('/bandeja');
        const table = texts(lang);
        await page.locator('main h1', { hasText: table.tareas_titulo }).waitFor();
        assert.equal(await textOnce(page.locator('main p.sub'), table.tareas_sub), table.tareas_sub);
        assert.equal(
          await page.locator('nav a[data-screen="ajustes"]').getAttribute('aria-label'),
          table.ajustes_label,
        );
        await page.close();
      }
      assert.equal(texts('es').tareas_titulo, 'Tareas');
    } finally {
      await call('set_setting', { key: 'tema_idioma', value: 'en' });
    }
  });
});

describe('screenshots', () => {
  it('keeps one of each route in both schemes', async () => {
    mkdirSync(shotsDir, { recursive: true });
    const routes = [
      ['inicio', '/'],
      ['tareas', '/bandeja'],
      ['eventos', '/rutinas'],
      ['cronica', '/registro'],
      ['ajustes', '/ajustes'],
      ['error', '/editor'],
    ];
    for (const scheme of /** @type {const} */ (['light', 'dark'])) {
      await Promise.all(
        routes.map(async ([name, path]) => {
          const page = await openPage(path, { colorScheme: scheme });
          await page.locator('h1, main').first().waitFor();
          await page.screenshot({ path: join(shotsDir, `${name}-${scheme}.png`) });
          await page.close();
        }),
      );
    }
  });
});

describe('plugin double of the dev host', () => {
  /** @param {string} path @param {unknown} body */
  const post = async (path, body) =>
    (await fetch(origin + path, { method: 'POST', body: JSON.stringify(body) })).json();
  /** @param {string} name @param {unknown} args */
  const plugin = (name, args) => post('/__plugin/' + encodeURIComponent(name), args);

  it('answers what the test set up, records the calls, and keeps written files in memory', async () => {
    assert.deepEqual(await post('/__test/plugin-answers', { 'plugin:dialog|save': { ok: '/elegido/copia.json' } }), {
      ok: null,
    });
    assert.deepEqual(await plugin('dialog|save', { options: { defaultPath: 'copia.json' } }), {
      ok: '/elegido/copia.json',
    });
    assert.deepEqual(await plugin('dialog|open', { options: { directory: true } }), { ok: null });
    assert.deepEqual(await plugin('fs|write_text_file', { path: '/elegido/copia.json', contents: '{"a":1}' }), {
      ok: null,
    });
    assert.deepEqual(await plugin('fs|read_text_file', { path: '/elegido/copia.json' }), { ok: '{"a":1}' });
    assert.deepEqual(await plugin('fs|read_text_file', { path: '/otro' }), { err: 'forbidden path: /otro' });
    assert.deepEqual(await plugin('window|close', {}), { err: 'Command plugin:window|close not allowed by ACL' });
    assert.match((await plugin('fs|scope-app-index', {})).err, /not available/);
    /** @type {{ name: string, args: unknown }[]} */
    const calls = await (await fetch(origin + '/__test/plugin-calls')).json();
    assert.deepEqual(
      calls.map((c) => c.name),
      [
        'plugin:dialog|save',
        'plugin:dialog|open',
        'plugin:fs|write_text_file',
        'plugin:fs|read_text_file',
        'plugin:fs|read_text_file',
        'plugin:fs|scope-app-index',
      ],
    );
    assert.deepEqual(calls[0].args, { options: { defaultPath: 'copia.json' } });
    assert.ok('err' in (await post('/__test/plugin-answers', { 'plugin:dialog|save': '/x' })));
  });
});

describe('dev host callers', () => {
  // Raw requests, so the test sets Host and Origin as another page's browser would.
  /** @param {string} path @param {Record<string, string>} headers @returns {Promise<[number | undefined, string]>} */
  const raw = (path, headers) =>
    new Promise((resolvePromise, reject) => {
      const body = JSON.stringify({ key: 'tema_idioma' });
      const request = httpRequest(origin + path, { method: 'POST', headers }, (response) => {
        let text = '';
        response.on('data', (chunk) => (text += chunk));
        response.on('end', () => resolvePromise([response.statusCode, text]));
      });
      request.on('error', reject);
      request.end(body);
    });

  it('answers pages served on this machine and refuses every other web page', async () => {
    const port = new URL(origin).port;
    const refused = [403, '{"err":"the dev host answers only pages it serves on this machine"}'];
    /** @type {[headers: Record<string, string>, answered: boolean][]} */
    const callers = [
      [{}, true],
      [{ origin }, true],
      [{ origin: 'http://localhost:1420' }, true],
      [{ origin: 'https://example.com' }, false],
      [{ origin: 'http://127.0.0.1.example.com' }, false],
      [{ origin: 'null' }, false],
      [{ host: `example.com:${port}` }, false],
      [{ host: `example.com:${port}`, origin: `http://example.com:${port}` }, false],
    ];
    for (const [headers, answered] of callers) {
      for (const path of ['/__invoke/get_setting', '/__plugin/dialog%7Copen', '/__test/plugin-answers']) {
        const [status, text] = await raw(path, headers);
        if (answered) assert.notEqual(status, 403, `${path} ${JSON.stringify(headers)}`);
        else assert.deepEqual([status, text], refused, `${path} ${JSON.stringify(headers)}`);
      }
    }
  });
});

// Waits until a setting holds the value a control should have stored.
/** @param {string} key @param {string} value */
async function settles(key, value) {
  const deadline = Date.now() + 10_000;
  let stored;
  while (Date.now() < deadline) {
    stored = await call('get_setting', { key });
    if (stored === value) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.equal(stored, value, key);
}

describe('Ajustes', () => {
  it('creates, edits and deletes a schedule that list_horarios then shows', async () => {
    const page = await openPage('/ajustes');
    await shownScreen(page);
    const section = page.locator('[data-section="horarios"]');
    await section.locator('.hempty').waitFor();
    await section.locator('[data-action="add-horario"]').click();
    await section.locator('input.hname').fill('  Trabajo  ');
    await section.locator('.sw').nth(3).click();
    // Friday ends at two; Saturday joins, then every day takes Monday's hours.
    await section.locator('.hday[data-weekday="5"] input.htime').nth(1).fill('14:00');
    await section.locator('.hday[data-weekday="6"] .hday-btn').click();
    await section.locator('[data-action="confirm-horario"]').click();
    await section.locator('.hlist li').waitFor();
    const [created] = await rows('list_horarios');
    const day = { i: '09:00', f: '17:00' };
    assert.deepEqual(
      { ...created, dias: JSON.parse(created.dias) },
      {
        id: created.id,
        nombre: 'Trabajo',
        color: '#dc2626',
        dias: { 1: day, 2: day, 3: day, 4: day, 5: { i: '09:00', f: '14:00' }, 6: day },
      },
    );
    const week = 'M T W T F S · 09:00–17:00';
    assert.equal(await textOnce(section.locator('.hlist .hdetail'), week), week);

    await section.locator('.hlist button.hicon').first().click();
    assert.equal(
      await settled(
        () => section.locator('input.hname').inputValue(),
        (v) => v === 'Trabajo',
      ),
      'Trabajo',
    );
    await section.locator('input.hname').fill('Casa');
    await section.locator('.hmode').nth(1).click();
    await section.locator('[data-action="confirm-horario"]').click();
    await section.locator('.hlist .hlabel', { hasText: 'Casa' }).waitFor();
    assert.deepEqual(await call('list_horarios', {}), [
      { id: created.id, nombre: 'Casa', dias: '{}', color: '#dc2626' },
    ]);
    assert.equal(await textOnce(section.locator('.hlist .hdetail'), texts('en').sin_dias), texts('en').sin_dias);

    await section.locator('.hlist button.hdel').click();
    await section.locator('.hempty').waitFor();
    assert.deepEqual(await call('list_horarios', {}), []);
    await page.close();
  });

  it('says at the name field, in the interface language, that a schedule needs a name', async () => {
    await call('set_setting', { key: 'tema_idioma', value: 'es' });
    const page = await openPage('/ajustes');
    try {
      const section = page.locator('[data-section="horarios"]');
      await section.locator('[data-action="add-horario"]').click();
      const name = section.locator('input.hname');
      const note = section.locator('.field-note');
      // Blank only to the native side's trim (a next-line character), and blank to the page.
      for (const blank of ['\u0085', '   ', '']) {
        await name.fill(blank);
        await section.locator('[data-action="confirm-horario"]').click();
        const said = texts('es').nativo_horario_sin_nombre;
        assert.equal(await textOnce(note, said), said, JSON.stringify(blank));
        assert.equal(await name.evaluate((el) => el === document.activeElement), true, 'the focus is on the name');
        assert.equal(await name.getAttribute('aria-describedby'), await note.getAttribute('id'));
        assert.equal(await countOnce(page.locator('p.error'), 0), 0);
      }
      mkdirSync(shotsDir, { recursive: true });
      await shootBothSchemes(page, shotsDir, 'ajustes-horario-sin-nombre');
      await name.press('T');
      assert.equal(await countOnce(note, 0), 0, 'typing a name takes the note away');
      assert.deepEqual(await call('list_horarios', {}), []);
    } finally {
      await page.close();
      await call('set_setting', { key: 'tema_idioma', value: 'en' });
    }
  });

  it('stores each preference through set_setting the moment it changes', async () => {
    const page = await openPage('/ajustes');
    await shownScreen(page);
    /** @param {string} id */
    const tab = (id) => page.locator(`.atab[data-tab="${id}"]`).click();
    /** @param {string} section */
    const at = (section) => page.locator(`[data-section="${section}"]`);
    try {
      await at('acento').locator('input[type="color"]').first().fill('#123456');
      await settles('acento_default_claro', '#123456');
      await at('acento').locator('.acento-reset').click();
      await settles('acento_default_claro', '');

      await tab('notificaciones');
      await at('daily').locator('.dtoggle').click();
      await settles('daily_notif', '09:00');
      await at('daily').locator('input[type="time"]').fill('07:45');
      await settles('daily_notif', '07:45');
      await at('daily').locator('.dtoggle').click();
      await settles('daily_notif', 'off');
      await at('recap').locator('.dtoggle').click();
      await settles('resumen_notif', '22:00');
      await at('empujon').locator('.add-row input').fill('08:30');
      await at('empujon').locator('[data-action="add-hour"]').click();
      await settles('insist_horas', '08:30,13:00,17:00');
      await at('empujon').locator('.hchip[data-hour="13:00"] button').click();
      await settles('insist_horas', '08:30,17:00');
      await at('empujon').locator('.remove-all').click();
      await settles('insist_horas', '');
      await at('empujon').locator('.dtoggle').click();
      await settles('vuro_backoff', 'off');
      await at('persistente').locator('.dtoggle').click();
      await settles('vuro_persistente', 'off');

      await tab('avanzado');
      await at('posponer').locator('select').selectOption('15');
      await settles('auto_postpone_mins', '15');
      await at('proteccion').locator('.tick').nth(3).click();
      await at('proteccion').locator('.confirm-bar .yes').click();
      await settles('history_protection', '6');
      await at('proteccion').locator('.confirm-bar').waitFor({ state: 'detached' });
      await at('fondo').locator('.dtoggle').click();
      await settles('fondo_animado', 'off');
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('pausa-ambiente')), true);
      await at('bandeja').locator('.dtoggle').click();
      await settles('escritorio_bandeja_activo', '1');
      await at('idioma').locator('select').selectOption('es');
      await settles('tema_idioma', 'es');
      await page.locator('.atab[data-tab="avanzado"]', { hasText: texts('es').ajustes_tab_avanzado }).waitFor();

      // A dialog's backdrop keeps swipes off the pages.
      await page.locator('[data-action="creditos"]').click();
      await swipe(page, 120);
      await page.waitForTimeout(300);
      assert.equal(new URL(page.url()).pathname, '/ajustes');
      await page.locator('.modal-bg').click({ position: { x: 5, y: 5 } });
      await page.locator('.modal-bg').waitFor({ state: 'detached' });
    } finally {
      await page.close();
      await storeSettings([
        ['tema_idioma', 'en'],
        ['fondo_animado', 'on'],
        ['escritorio_bandeja_activo', '0'],
        ['resumen_notif', 'off'],
        ['insist_horas', '13:00,17:00'],
        ['vuro_backoff', 'on'],
        ['vuro_persistente', 'on'],
        ['history_protection', '3'],
        ['auto_postpone_mins', 'off'],
      ]);
    }
  });

  it('shows stored lists that hold repeats: nudge hours, story variables and a palette', async () => {
    /** @param {string} id @param {Record<string, unknown>} fields */
    const pack = (id, fields) =>
      JSON.stringify({ formato: 1, id, colores: { acento: '#336699' }, textos: { en: { nombre: id } }, ...fields });
    await call('set_setting', { key: 'insist_horas', value: '13:00,13:00,17:00' });
    await call('set_setting', {
      key: 'temas_externos',
      value: JSON.stringify([
        pack('opcion-doble', {
          variables: [{ id: 'ropa', opciones: [{ id: 'ambar' }, { id: 'gris' }, { id: 'ambar' }] }],
        }),
        pack('paleta-doble', { paletaHorarios: ['#111111', '#222222', { color: '#111111' }] }),
      ]),
    });
    try {
      // A story whose options repeat is refused, so the default story shows.
      await call('set_setting', { key: 'tema', value: 'opcion-doble' });
      let page = await openPage('/ajustes');
      await page.locator('[data-section="acento"]').waitFor();
      await page.locator('li.tema-row[data-tema="paleta-doble"]').waitFor();
      assert.equal(await countOnce(page.locator('li.tema-row[data-tema="opcion-doble"]'), 0), 0);
      await page.locator('.atab[data-tab="notificaciones"]').click();
      const hours = page.locator('[data-section="empujon"] .hchip');
      await hours.first().waitFor();
      assert.deepEqual(await hours.evaluateAll((chips) => chips.map((c) => c.getAttribute('data-hour'))), [
        '13:00',
        '17:00',
      ]);
      await page.close();

      await call('set_setting', { key: 'tema', value: 'paleta-doble' });
      page = await openPage('/ajustes');
      await page.locator('li.tema-row[data-tema="paleta-doble"] .tema-item.on').waitFor();
      await page.locator('[data-section="horarios"] [data-action="add-horario"]').click();
      assert.equal(await countOnce(page.locator('[data-section="horarios"] .sw'), 2), 2);
      await page.close();
    } finally {
      await storeSettings([
        ['insist_horas', '13:00,17:00'],
        ['temas_externos', '[]'],
        ['tema', 'montana'],
        ['tema_ultimo_valido', 'montana'],
      ]);
    }
  });

  it('shows a failing save in its error line and keeps the switch as clicked', async () => {
    const page = await openPage('/ajustes');
    await shownScreen(page);
    await page.route('**/__invoke/set_setting', (route) =>
      route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: 'database is locked' }) }),
    );
    await page.locator('.atab[data-tab="avanzado"]').click();
    await page.locator('[data-section="bandeja"] .dtoggle').click();
    await page.locator('.ajustes-panel .error', { hasText: 'database is locked' }).waitFor();
    assert.equal(
      await attributeOnce(page.locator('[data-section="bandeja"] .dtoggle'), 'aria-checked', 'true'),
      'true',
    );
    assert.equal(await call('get_setting', { key: 'escritorio_bandeja_activo' }), '0');
    await page.close();
  });

  it('says in the user language that the desktop has no keyring, where a password would be kept', async () => {
    await call('set_setting', { key: 'tema_idioma', value: 'es' });
    const es = texts('es');
    try {
      for (const scheme of /** @type {const} */ (['light', 'dark'])) {
        const page = await openPage('/ajustes', { colorScheme: scheme });
        await page.locator('.atab[data-tab="datos"]').click();
        const cifrado = page.locator('[data-section="cifrado"]');
        const sync = page.locator('[data-section="sync"]');
        // Said once, where the password would be kept; the sync section points up to it.
        const hint = cifrado.locator('[data-hint="sin-llavero"]');
        assert.equal(await textOnce(hint, es.llavero_ausente), es.llavero_ausente);
        assert.equal(await countOnce(page.locator('.datos-tab').getByText(es.llavero_ausente), 1), 1);
        const pointer = sync.locator('[data-hint="requiere-password"]');
        assert.equal(await textOnce(pointer, es.sync_requiere_password), es.sync_requiere_password);
        await cifrado.locator('[data-action="crear-pw"]').click();
        await cifrado.locator('input[type="password"]').first().fill('clave segura');
        await cifrado.locator('input[type="password"]').nth(1).fill('clave segura');
        await cifrado.locator('button[type="submit"]').click();
        await cifrado.locator('.pw-dialog .d-error', { hasText: es.llavero_ausente }).waitFor();
        await page.screenshot({
          path: join(shotsDir, `ajustes-sin-llavero-${scheme}.png`),
          fullPage: true,
          animations: 'disabled',
        });
        await page.close();
      }
    } finally {
      await call('set_setting', { key: 'tema_idioma', value: 'en' });
    }
  });

  it('keeps screenshots of its tabs and of the schedule editor in both schemes', async () => {
    mkdirSync(shotsDir, { recursive: true });
    await call('add_horario', {
      nombre: 'Trabajo',
      dias: JSON.stringify(Object.fromEntries([1, 2, 3, 4, 5].map((d) => [d, { i: '09:00', f: '17:00' }]))),
      color: '#3b82f6',
    });
    await call('add_horario', { nombre: 'Dormir', dias: '{"0":{"i":"23:00","f":"07:00"}}', color: '#8b5cf6' });
    await call('add_horario', { nombre: 'Lectura', dias: '{}', color: '#16a34a' });
    try {
      for (const scheme of /** @type {const} */ (['light', 'dark'])) {
        const page = await openPage('/ajustes', { colorScheme: scheme });
        await page.locator('.hlist li').first().waitFor();
        await page.locator('.hlist button.hicon').first().click();
        await page.screenshot({
          path: join(shotsDir, `ajustes-editor-${scheme}.png`),
          fullPage: true,
          animations: 'disabled',
        });
        for (const tab of ['notificaciones', 'avanzado']) {
          await page.locator(`.atab[data-tab="${tab}"]`).click();
          await page.locator(`.atab.on[data-tab="${tab}"]`).waitFor();
          await page.screenshot({
            path: join(shotsDir, `ajustes-${tab}-${scheme}.png`),
            fullPage: true,
            animations: 'disabled',
          });
        }
        await page.close();
      }
    } finally {
      for (const h of await rows('list_horarios')) await call('delete_horario', { id: h.id });
    }
  });
});

describe('addresses from outside', () => {
  const HOST = 'host.invalid';
  const LOADS = `url(https://${HOST}/x.png)`;
  /** @type {Page[]} */
  const opened = [];
  // A page left open would go on running under the next checks' clock.
  afterEach(async () => {
    for (const page of opened.splice(0)) await page.close();
  });

  // A page that records every request for another origin that its policy let
  // through (aborted here, so nothing goes out) and every policy violation.
  /** @param {string} path */
  async function guardedPage(path) {
    const page = await context.newPage();
    opened.push(page);
    page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
    /** @type {string[]} */
    const left = [];
    await page.route(
      (url) => url.origin !== origin && url.protocol !== 'data:',
      (route) => {
        left.push(route.request().url());
        return route.abort();
      },
    );
    await page.addInitScript(() => {
      /** @type {any} */ (window).violations = [];
      document.addEventListener('securitypolicyviolation', (e) =>
        /** @type {any} */ (window).violations.push(`${e.violatedDirective} ${e.blockedURI}`),
      );
    });
    const response = await page.goto(origin + path);
    const violations = () => page.evaluate(() => /** @type {string[]} */ (/** @type {any} */ (window).violations));
    // Inline styles anywhere on the page that name the outside address.
    const styled = () =>
      page.evaluate(
        (host) =>
          [...document.querySelectorAll('[style]')]
            .map((e) => e.getAttribute('style') ?? '')
            .filter((v) => v.includes(host)),
        HOST,
      );
    return { page, left, violations, styled, response };
  }

  it('imports a schedule whose colour is an address, and no screen loads it or breaks', async () => {
    const doc = JSON.parse(String(await call('export_data', { password: null })));
    const allDay = Object.fromEntries([0, 1, 2, 3, 4, 5, 6].map((d) => [d, { i: '00:00', f: '00:00' }]));
    doc.horarios.push({
      id: 900,
      uuid: '6f1c2a4e-0b7d-4c1e-9a3f-1d2e3f4a5b6c',
      nombre: 'Afuera',
      dias: JSON.stringify(allDay),
      color: LOADS,
      updated_at: '2026-01-01 00:00:00',
    });
    await call('import_data', { json: JSON.stringify(doc), password: null, modo: 'fusionar' });
    const [horario] = (await rows('list_horarios')).filter((h) => h.nombre === 'Afuera');
    assert.equal(horario?.color, LOADS, 'the import stores the colour as the document holds it');
    await call('add_task', { text: 'Regar las plantas', ambito: 'Afuera' });
    await call('add_note', { text: 'Nota de fuera', ambito: 'Afuera' });
    try {
      // What each screen shows of the schedule; a dot of a colour that is
      // none stays visible, in the schedules' grey.
      /** @type {[path: string, shown: string, dot: boolean][]} */
      const screens = [
        ['/', '.contexto .ctx-title:has-text("Afuera")', false],
        ['/bandeja', '.ambito-head:has-text("Afuera") .dot', true],
        ['/registro', 'main :text("Nota de fuera")', false],
        ['/ajustes', '[data-section="horarios"] .hlist li:has-text("Afuera") .hdot', true],
      ];
      for (const [path, shown, dot] of screens) {
        const g = await guardedPage(path);
        const mark = g.page.locator(shown).first();
        await mark.waitFor();
        // The root layout writes the slot's properties once it has the schedules.
        await g.page.waitForFunction(() => document.documentElement.style.getPropertyValue('--franja-color') !== '');
        assert.deepEqual(
          { left: g.left, violations: await g.violations(), styled: await g.styled() },
          { left: [], violations: [], styled: [] },
          path,
        );
        if (dot)
          assert.equal(await mark.evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(148, 163, 184)', path);
        await g.page.close();
      }
    } finally {
      for (const t of await rows('list_tasks'))
        if (t.text === 'Regar las plantas') await call('delete_task', { id: t.id });
      for (const n of await rows('list_activity'))
        if (n.text === 'Nota de fuera') await call('delete_activity', { kind: n.kind, id: n.id });
      await call('delete_horario', { id: horario.id });
    }
  });

  it('answers a slip at any other sink with a policy that loads nothing from elsewhere', async () => {
    const g = await guardedPage('/bandeja');
    await shownScreen(g.page);
    assert.equal(g.response?.headers()['content-security-policy'], undefined, 'the host sends no policy of its own');
    // Every inline script of the page shell is named in the policy by its
    // hash, the scheme script before the policy too.
    const shell = await g.page.evaluate(() => ({
      policy: document.querySelector('meta[http-equiv="content-security-policy"]')?.getAttribute('content') ?? '',
      inline: [...document.querySelectorAll('script:not([src])')].map((s) => s.textContent ?? ''),
    }));
    assert.ok(shell.inline.length >= 2, 'the scheme script and the start script');
    for (const text of shell.inline) {
      const hash = createHash('sha256').update(text).digest('base64');
      assert.ok(shell.policy.includes(`'sha256-${hash}'`), `no hash in the policy for ${text.slice(0, 60)}`);
    }
    await g.page.evaluate(async (host) => {
      /** @param {HTMLElement} element */
      const settled = (element) =>
        new Promise((done) => {
          element.addEventListener('error', done);
          element.addEventListener('load', done);
        });
      document.body.style.backgroundImage = `url(https://${host}/body.png)`;
      const img = document.createElement('img');
      img.src = `https://${host}/img.png`;
      const sheet = document.createElement('link');
      sheet.rel = 'stylesheet';
      sheet.href = `https://${host}/sheet.css`;
      const script = document.createElement('script');
      script.src = `https://${host}/script.js`;
      const loads = [settled(img), settled(sheet), settled(script)];
      document.body.append(img);
      document.head.append(sheet, script);
      await Promise.all([
        ...loads,
        fetch(`https://${host}/fetch`).catch(() => {}),
        new FontFace('fuera', `url(https://${host}/font.woff2)`).load().catch(() => {}),
      ]);
      // The body's image loads with the next style pass.
      await new Promise((done) => setTimeout(done, 500));
    }, HOST);
    const blocked = (await g.violations()).map((v) => v.split(' ')[0]).sort();
    assert.deepEqual(g.left, []);
    assert.deepEqual(
      [...new Set(blocked)],
      ['connect-src', 'font-src', 'img-src', 'script-src-elem', 'style-src-elem'],
    );
    // Still the same working page.
    await g.page.locator('nav a[data-screen="ajustes"]').click();
    await g.page.locator('main[data-screen="ajustes"]').waitFor();
    await g.page.close();
  });
});

// page.clock belongs to the whole browser context, so the checks that set the
// time come last.
describe('root layout', () => {
  it('tints the page, the band and the title bar while a schedule slot is active', async () => {
    const now = new Date();
    now.setHours(10, 0, 0, 0);
    await call('add_horario', {
      nombre: 'Trabajo',
      dias: JSON.stringify({ [now.getDay()]: { i: '09:00', f: '17:00' } }),
      color: '#3b82f6',
    });
    const page = await context.newPage();
    /** @type {string[]} */
    const titleBar = [];
    page.on(
      'request',
      (r) => r.url().endsWith('/__invoke/set_titlebar_color') && titleBar.push(r.postDataJSON().color),
    );
    try {
      await page.clock.install({ time: now });
      await page.goto(origin + '/bandeja');
      await shownScreen(page);
      const look = () =>
        page.evaluate(() => {
          const root = getComputedStyle(document.documentElement);
          /** @param {string} name */
          const prop = (name) => root.getPropertyValue(name).trim();
          return {
            band: prop('--franja-color'),
            flame: prop('--horario-color'),
            bg: prop('--app-bg'),
            body: document.body.style.backgroundColor,
            hora: prop('--hora'),
            composer: prop('--composer-h'),
          };
        });
      await page.waitForFunction(
        () => getComputedStyle(document.documentElement).getPropertyValue('--horario-color') !== '',
      );
      const tinted = await look();
      assert.deepEqual(
        { ...tinted, composer: tinted.composer.endsWith('px') },
        {
          band: 'rgba(59, 130, 246, 1)',
          flame: '#3b82f6',
          // The default story's page turned to the slot's hue.
          bg: '#eef2f9',
          body: 'rgb(238, 242, 249)',
          hora: '"10:00"',
          composer: true,
        },
      );
      await page.waitForFunction(() => document.readyState === 'complete');
      assert.equal(titleBar.at(-1), '#eef2f9');
      // The ambient animations pause a minute after the last press or key; a
      // mouse movement does not count, a click does.
      const paused = () => page.evaluate(() => document.documentElement.classList.contains('pausa-ambiente'));
      await page.clock.runFor(61_000);
      assert.equal(await paused(), true);
      await page.mouse.move(100, 100);
      assert.equal(await paused(), true);
      await page.mouse.click(300, 700);
      assert.equal(await paused(), false);
    } finally {
      await page.close();
      for (const h of await rows('list_horarios')) await call('delete_horario', { id: h.id });
    }
  });
});

// A horizontal swipe from the middle of the page, as a finger would make it.
/** @param {Page} page @param {number} dx @param {number} [dy] */
async function swipe(page, dx, dy = 0) {
  await page.evaluate(
    ([dx, dy]) => {
      const target = document.querySelector('main') ?? document.body;
      /** @param {number} x @param {number} y */
      const at = (x, y) => [new Touch({ identifier: 1, target, clientX: x, clientY: y })];
      target.dispatchEvent(
        new TouchEvent('touchstart', { changedTouches: at(300, 300), touches: at(300, 300), bubbles: true }),
      );
      target.dispatchEvent(new TouchEvent('touchend', { changedTouches: at(300 + dx, 300 + dy), bubbles: true }));
    },
    [dx, dy],
  );
}

// Records each slide of the page container by the offset it starts from.
/** @param {Page} page */
async function watchSlides(page) {
  await page.evaluate(() => {
    const marked = /** @type {MarkedWindow} */ (window);
    marked.slides = [];
    const animate = Element.prototype.animate;
    /** @this {Element} @param {Keyframe[]} keyframes @param {KeyframeAnimationOptions} [options] */
    Element.prototype.animate = function (keyframes, options) {
      if (this.classList.contains('page-slide')) marked.slides?.push(String(keyframes[0].transform));
      return animate.call(this, keyframes, options);
    };
  });
}

/** @param {Page} page */
const slides = (page) => page.evaluate(() => /** @type {MarkedWindow} */ (window).slides ?? []);

describe('swipe', () => {
  it("walks the pages and Crónica's tabs, sliding only pages reached by a swipe", async () => {
    const page = await openPage('/bandeja');
    assert.equal(await shownScreen(page), 'tareas');
    await watchSlides(page);
    /** @param {string} screen @param {string} path */
    const at = async (screen, path) => {
      await page.locator(`main[data-screen="${screen}"]`).waitFor();
      assert.equal(new URL(page.url()).pathname + new URL(page.url()).search, path);
    };
    await swipe(page, -69);
    await swipe(page, -70, 47);
    await at('tareas', '/bandeja');
    await swipe(page, -70, 46);
    await at('rutinas', '/rutinas');
    await swipe(page, -120);
    await at('registro', '/registro');
    const tab = () => page.locator('button.rtab.on[data-tab]').getAttribute('data-tab');
    await swipe(page, -120);
    assert.equal(await tab(), 'viaje');
    await swipe(page, -120);
    assert.equal(await tab(), 'logros');
    await swipe(page, -120);
    await at('ajustes', '/ajustes');
    await swipe(page, -120);
    await swipe(page, 120);
    await at('registro', '/registro?tab=logros');
    assert.equal(await tab(), 'logros');
    assert.deepEqual(await slides(page), [
      'translateX(48px)',
      'translateX(48px)',
      'translateX(48px)',
      'translateX(-48px)',
    ]);
    // The header's icons move without a slide.
    await page.locator('nav a[data-screen="tareas"]').click();
    await at('tareas', '/bandeja');
    assert.equal((await slides(page)).length, 4);
    await page.locator('nav a[data-screen="vuro"]').click();
    await at('vuro', '/');
    await swipe(page, 120);
    await page.waitForTimeout(300);
    assert.equal(new URL(page.url()).pathname, '/');
    await page.close();
  });
});

describe('desktop reminders', () => {
  /** @param {string} name @returns {Promise<PluginCall[]>} */
  const calls = async (name) =>
    (await (await fetch(origin + '/__test/plugin-calls')).json()).filter(
      (/** @type {PluginCall} */ c) => c.name === name,
    );
  // What reached the shell's plugin once `n` calls have: a notification the
  // page raised may still be on its way to the dev host.
  /** @param {string} name @param {number} n */
  const callsOnce = (name, n) =>
    settled(
      () => calls(name),
      (c) => c.length >= n,
    );

  // A page an earlier test left open (it failed before closing it) runs
  // Inicio's reminders too, on the real clock, and the dev host records every
  // page's notifications alike.
  beforeEach(async () => {
    for (const open of context.pages()) if (open.url() !== 'about:blank') await open.close();
  });
  /** @param {string} nombre @param {string} hora */
  const addRoutine = (nombre, hora) =>
    call('add_routine', {
      nombre,
      hora,
      dias: 'diario',
      avisoMinAntes: 10,
      fecha: '',
      cadaMeses: 0,
      cadaDias: 0,
      soloHabiles: false,
    });

  it('raises one notification with window attention for a routine due soon', async () => {
    const now = new Date();
    now.setHours(10, 0, 0, 0);
    await addRoutine('Tomar agua', '10:05');
    await fetch(origin + '/__test/plugin-answers', { method: 'POST', body: '{}' });
    const page = await context.newPage();
    try {
      await page.clock.install({ time: now });
      await page.goto(origin + '/');
      await shownScreen(page);
      const note = { title: texts('en').notif_en_un_rato, body: 'Tomar agua · 10:05' };
      await settled(
        () => notificationsShown(page),
        (shown) => shown.length > 0,
        60_000,
      );
      // The rules run again each minute of the rest of its window, and raise it no more.
      await page.clock.runFor(5 * 60_000);
      assert.deepEqual(await notificationsShown(page), [note]);
      assert.deepEqual(
        (await callsOnce('plugin:notification|notify', 1)).map((c) => c.args),
        [{ options: note }],
      );
      assert.deepEqual(
        (await callsOnce('plugin:window|request_user_attention', 1)).map((c) => c.args),
        [{ label: 'main', value: { type: 'Critical' } }],
      );
    } finally {
      await page.close();
      for (const r of await rows('list_routines')) await call('delete_routine', { id: r.id });
    }
  });

  // The page starts in the default story and comes to the stored one a moment
  // later; what it raises at start must already speak the stored one's words.
  it("raises the three reminders at start in the active story's words, in the user's language", async () => {
    const mission = /** @type {{ id: number }} */ (await call('add_task', { text: 'Podar el bonsái', ambito: null }));
    await call('set_vuro', { id: mission.id });
    const small = [];
    for (const text of ['Barrer el patio', 'Regar el musgo'])
      small.push(/** @type {{ id: number }} */ (await call('add_task', { text, ambito: null })));
    await addRoutine('Encender el farol', '18:05');
    await call('set_setting', { key: 'daily_notif', value: '09:00' });
    await call('set_setting', { key: 'tema', value: 'jardin_zen' });
    const now = new Date();
    now.setHours(18, 0, 0, 0);
    try {
      for (const lang of ['en', 'es']) {
        await call('set_setting', { key: 'tema_idioma', value: lang });
        const words = await shownTexts(lang, 'jardin_zen');
        await fetch(origin + '/__test/plugin-answers', { method: 'POST', body: '{}' });
        const page = await context.newPage();
        try {
          await page.clock.install({ time: now });
          await page.goto(origin + '/');
          await shownScreen(page);
          const wanted = [
            `${words.notif_en_un_rato} | Encender el farol · 18:05`,
            `${words.notif_diario_titulo} | ${words.notif_pendientes_plural.replace('{n}', '2')}`,
            `${words.notif_insist_titulo.replace('{fm}', words.vuro_min)} | Podar el bonsái`,
          ].sort();
          /** @param {{ title: string, body: string }[]} notes */
          const lines = (notes) => notes.map((n) => `${n.title} | ${n.body}`).sort();
          await settled(
            () => notificationsShown(page),
            (shown) => shown.length >= 3,
            60_000,
          );
          // A minute on, the rules run again: anything raised now would be a fault too.
          await page.clock.runFor(60_000);
          assert.deepEqual(lines(await notificationsShown(page)), wanted, lang);
          const sent = await callsOnce('plugin:notification|notify', 3);
          assert.deepEqual(lines(sent.map((c) => c.args.options)), wanted, lang);
        } finally {
          await page.close();
        }
      }
    } finally {
      await storeSettings([
        ['tema', 'montana'],
        ['tema_idioma', 'en'],
        ['daily_notif', 'off'],
      ]);
      await call('clear_vuro', {});
      for (const { id } of [mission, ...small]) await call('delete_task', { id });
      for (const r of await rows('list_routines')) await call('delete_routine', { id: r.id });
    }
  });
});

describe('composer and capture', () => {
  /** @typedef {{ id: number, text: string, done: boolean, ambito: string | null }} Tarea */
  /** @typedef {{ journal: { kind: string, text: string }[], tasks: { id: number, actual_min: number | null }[], tramos_trabajo: { task_id: number, minutes: number }[] }} Exported */
  /** @returns {Promise<Exported>} */
  const exported = async () => JSON.parse(String(await call('export_data', {})));
  /** @param {string} text @returns {Promise<Tarea | undefined>} */
  const taskNamed = async (text) => /** @type {Tarea[]} */ (await rows('list_tasks')).find((t) => t.text === text);
  /** @param {string} text */
  const storedTask = async (text) => {
    const task = await taskNamed(text);
    assert.ok(task, `no task "${text}"`);
    return task;
  };
  /** @param {string} kind @param {string} text */
  const journalOf = async (kind, text) => (await exported()).journal.filter((j) => j.kind === kind && j.text === text);
  /** @param {Page} page */
  const lineCleared = (page) =>
    page.waitForFunction(() => /** @type {HTMLInputElement} */ (document.querySelector('.cap-input')).value === '');

  // A finished task's stretches and actual time land after the card went idle.
  /** @param {number} id */
  async function workRecorded(id) {
    await eventually(async () => (await exported()).tasks.find((t) => t.id === id)?.actual_min === 1);
    const doc = await exported();
    assert.deepEqual(
      doc.tramos_trabajo.filter((t) => t.task_id === id).map((t) => t.minutes),
      [1],
    );
  }

  /** @param {Page} page @param {string} line */
  async function capture(page, line) {
    const input = page.locator('.cap-input');
    await input.fill(line);
    await input.press('Enter');
    return input;
  }

  it('stores a typed line as a task, a trailing @name as its scope, and clears the line', async () => {
    await call('add_horario', { nombre: 'Casa', dias: '{}', color: '#94a3b8' });
    const page = await openPage('/');
    const input = await capture(page, 'comprar pan');
    await lineCleared(page);
    const { text, done, ambito } = await storedTask('comprar pan');
    assert.deepEqual({ text, done, ambito }, { text: 'comprar pan', done: false, ambito: null });
    await capture(page, 'regar las plantas @casa');
    await lineCleared(page);
    assert.equal((await storedTask('regar las plantas')).ambito, 'Casa');
    assert.equal(await input.inputValue(), '');
    assert.equal(
      await countOnce(page.locator('.cap-voice'), 0),
      0,
      'no dictation button where voice typing does nothing',
    );
    await page.close();
  });

  it('stores "#idea" as a diary note and a chosen energy as a mood', async () => {
    const page = await openPage('/');
    await capture(page, '#idea');
    await eventually(async () => (await journalOf('note', 'idea')).length === 1);
    // The line keeps the focus for the next capture; Escape lets go of it.
    await page.locator('.cap-input').press('Escape');
    await page.locator('.cap-backdrop').waitFor({ state: 'detached' });
    await page.locator('.en-btn[data-level="alta"]').click();
    await page.locator('.en-btn.active[data-level="alta"]').waitFor();
    await eventually(async () => (await journalOf('animo', 'alta')).length === 1);
    assert.equal(await call('get_setting', { key: 'energia_dia' }), 'alta');
    await page.close();
  });

  it('tells the chosen mood from the others in both schemes', async () => {
    for (const colorScheme of /** @type {const} */ (['light', 'dark'])) {
      const page = await openPage('/', { colorScheme });
      await page.locator('.en-btn[data-level="media"]').click();
      await page.locator('.en-btn.active[data-level="media"]').waitFor();
      const look = (/** @type {string} */ level) =>
        page.locator(`.en-btn[data-level="${level}"]`).evaluate((el) => {
          const style = getComputedStyle(el);
          return [style.color, style.backgroundColor, style.borderColor].join(' ');
        });
      assert.notEqual(await look('media'), await look('baja'), colorScheme);
      await page.close();
    }
  });

  it('starts a "!!" task in the engine, and Done marks it done with its work stretch', async () => {
    const page = await openPage('/');
    await capture(page, '!!texto urgente');
    const card = page.locator('.engine[data-phase="active"]');
    await card.waitFor();
    assert.equal(await textOnce(card.locator('.eng-text'), 'texto urgente'), 'texto urgente');
    const { id } = await storedTask('texto urgente');
    await page.locator('.cap-input').press('Escape');
    await eventually(async () => (await call('get_setting', { key: 'engine_tarea_activa' })) === 'texto urgente');
    await card.locator('.eng-btn.main').click();
    // Without a mission an idle engine gives way to the pick list.
    await card.waitFor({ state: 'detached' });
    assert.equal((await storedTask('texto urgente')).done, true);
    await workRecorded(id);
    await eventually(async () => (await call('get_setting', { key: 'engine_tarea_activa' })) === '');
    await page.close();
  });

  it('offers a task through the recommendation, and Done records its stretch', async () => {
    const { id } = /** @type {Tarea} */ (await call('add_task', { text: 'ordenar el escritorio', ambito: null }));
    await call('set_priority', { id, value: true });
    // A priority task is offered as soon as Inicio opens.
    const page = await openPage('/');
    const offer = page.locator('.engine[data-phase="suggested"]');
    await offer.locator('.eng-text', { hasText: 'ordenar el escritorio' }).waitFor();
    await offer.locator('.eng-btn.main').click();
    await page.locator('.engine[data-phase="active"] .eng-btn.main').click();
    await page.locator('.engine[data-phase="active"]').waitFor({ state: 'detached' });
    assert.equal((await storedTask('ordenar el escritorio')).done, true);
    await workRecorded(id);
    await page.close();
  });

  it('keeps the typed line and shows the error when the capture is refused', async () => {
    const page = await openPage('/bandeja');
    await page.route('**/__invoke/add_task', (route) => route.fulfill({ json: { err: 'database is locked' } }));
    const input = await capture(page, 'no se guarda');
    await page.locator('.cap-error', { hasText: 'database is locked' }).waitFor();
    assert.equal(await input.inputValue(), 'no se guarda');
    assert.equal(await taskNamed('no se guarda'), undefined);
    await input.press('End');
    await input.type('!');
    assert.equal(await countOnce(page.locator('.cap-error'), 0), 0, 'editing the line clears the error');
    await page.close();
  });

  it('sits on every screen but Ajustes', async () => {
    for (const [path, shown] of /** @type {[string, boolean][]} */ ([
      ['/bandeja', true],
      ['/rutinas', true],
      ['/registro', true],
      ['/ajustes', false],
    ])) {
      const page = await openPage(path);
      await shownScreen(page);
      assert.equal(await countOnce(page.locator('.composer'), shown ? 1 : 0), shown ? 1 : 0, path);
      await page.close();
    }
  });

  it('keeps screenshots of its states in both schemes', async () => {
    mkdirSync(shotsDir, { recursive: true });
    for (const scheme of /** @type {const} */ (['light', 'dark'])) {
      const page = await openPage('/', { colorScheme: scheme });
      const input = page.locator('.cap-input');
      await input.fill('llamar a Marta');
      await page.locator('.cap-types').waitFor();
      await page.screenshot({ path: join(shotsDir, `composer-types-${scheme}.png`) });
      await page.locator('.cap-type[data-kind="event"]').click();
      await page.locator('.cap-form').waitFor();
      await page.screenshot({ path: join(shotsDir, `composer-event-form-${scheme}.png`) });
      await page.locator('.cap-form-cancel').click();
      await page.route('**/__invoke/add_task', (route) => route.fulfill({ json: { err: 'database is locked' } }));
      await capture(page, 'no se guarda');
      await page.locator('.cap-error').waitFor();
      await input.blur();
      await page.screenshot({ path: join(shotsDir, `composer-error-${scheme}.png`) });
      await page.unroute('**/__invoke/add_task');
      await capture(page, '!!escribir el informe');
      await page.locator('.engine[data-phase="active"]').waitFor();
      await input.blur();
      await page.screenshot({ path: join(shotsDir, `inicio-engine-active-${scheme}.png`) });
      await page.locator('.engine .eng-btn:not(.main)').click();
      await page.locator('.engine[data-phase="released"]').waitFor();
      await page.screenshot({ path: join(shotsDir, `inicio-engine-released-${scheme}.png`) });
      await page.close();
    }
  });
});

describe('page errors', () => {
  it('none was thrown', () => {
    assert.deepEqual(pageErrors, []);
  });
});
