// Every stop of the Tab key shows that it holds the focus, on every screen and
// in both schemes, with a built-in story, against the real native side.
//
//   node tests/browser/focus.mjs DEVHOST SCREENSHOT_DIR [STORY]
//
// STORY is a built-in story's id (montana, the default, or jardin_zen or
// quotes): each dresses the page, the ring's accent included, in colours of
// its own.
//
// The measure, at each stop (the idea of WCAG 2.2's focus appearance): the
// part of the window round the control, its box and MARGIN px about it (where
// a ring drawn outside the box lies), is read with the control focused by the
// Tab key and again with the focus taken off it. The pixels whose colour
// changes by 3:1 or more between the two are its focus indicator, measured
// against what it replaces; they must cover at least the area of a line one
// pixel thick round the control's box. A control drawn through another (a
// file input inside its label) is measured where that one is drawn.
//
// Keeps a screenshot of one control of each view focused, in each scheme
// (focus-STORY-VIEW-SCHEME.png), and one of every stop that fails
// (focus-fault-STORY-VIEW-SCHEME-N.png). They are taken in the middle of a
// walk, without the accessibility check of the screens as a whole, which the
// suites that keep the screens' own screenshots make.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { tabStops } from './a11y.mjs';
import { contrast, DEFAULT_STORY, eventually, openSession, regionPixels, uncheckedScreenshot } from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));
const story = process.argv[4] ?? DEFAULT_STORY;

// Room round a control's box for its ring: the shared ring lies 2 px out and
// is 2 px wide; the capture line's edge, on the line's frame, some 6 px out
// from its input.
const MARGIN = 8;
const LEAST_CONTRAST = 3;

/** @type {import('./harness.mjs').Session} */
let session;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} name @param {Record<string, unknown>} [args] @returns {Promise<any>} */
const call = (name, args = {}) => session.call(name, args);

const two = (/** @type {number} */ n) => String(n).padStart(2, '0');
const today = () => {
  const d = new Date();
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
};

/** @type {number} */
let missionTask;

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  // No keyring on the bus: Datos' password section answers at once.
  session = await openSession(devhostPath, {
    devhostEnv: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/nuvel-test-bus' },
  });
  for (const [key, value] of [
    ['tema_idioma', 'en'],
    ['fondo_animado', 'off'],
    ['tema', story],
  ]) {
    await call('set_setting', { key, value });
  }
  // A schedule as a label (no slot today, so the story's own colours show),
  // tasks in each list, a routine with its switch, a dated event that
  // repeats, and the chronicle's entries.
  await call('add_horario', { nombre: 'Trabajo', dias: '{}', color: '#3b82f6' });
  /** @type {number[]} */
  const tasks = [];
  for (const [text, ambito] of [
    ['regar las plantas', null],
    ['leer el informe', 'Trabajo'],
    ['llamar al banco', null],
    ['ordenar fotos', null],
  ]) {
    tasks.push((await call('add_task', { text, ambito })).id);
  }
  await call('defer_task', { id: tasks[3] });
  const done = (await call('add_task', { text: 'pagar la luz', ambito: null })).id;
  await call('set_done', { id: done, done: true });
  missionTask = tasks[0];
  const routine = { avisoMinAntes: 10, cadaMeses: 0, soloHabiles: false, ambito: null };
  await call('add_routine', {
    ...routine,
    nombre: 'Tomar agua',
    hora: '23:59',
    dias: '1111111',
    fecha: '',
    cadaDias: 0,
  });
  await call('add_routine', {
    ...routine,
    nombre: 'Regar',
    hora: '23:58',
    dias: '1111111',
    fecha: today(),
    cadaDias: 3,
  });
  await call('add_note', { text: 'una idea', ambito: null });
});

after(async () => {
  await session?.close();
  assert.deepEqual(pageErrors, []);
});

/**
 * @typedef {object} View
 * @property {string} name
 * @property {string} path
 * @property {string} ready what shows once the screen has drawn its data
 * @property {(page: Page) => Promise<void>} [open] what a person opens on it before the walk
 * @property {string} shown the control whose focus the view's screenshot shows
 * @property {boolean} [mission] the day's mission set
 */

/** @param {Page} page @param {string} tab */
async function ajustesTab(page, tab) {
  await page.locator(`.atab[data-tab="${tab}"]`).click();
  await page.locator(`.atab.on[data-tab="${tab}"]`).waitFor();
}

/** @type {View[]} */
const VIEWS = [
  { name: 'inicio', path: '/', ready: '.vuro-pick li', shown: '.cap-input' },
  {
    name: 'inicio-mision',
    path: '/',
    ready: '.vuro [data-action="start"]',
    shown: '.vuro [data-action="start"]',
    mission: true,
  },
  { name: 'tareas', path: '/bandeja', ready: '[data-list="postponed"] li.task', shown: 'li.task .task-btn' },
  {
    name: 'tareas-menu',
    path: '/bandeja',
    ready: '[data-list="pending"] li.task',
    open: async (page) => {
      await page.locator('[data-list="pending"] li.task .task-btn').first().click();
      await page.locator('li.menu [data-action="done"]').waitFor();
    },
    shown: 'li.menu [data-action="done"]',
  },
  { name: 'eventos', path: '/rutinas', ready: 'li.row .dtoggle', shown: 'li.row .dtoggle' },
  ...[
    ['eventos-editar', 'Regar', 'li.edit input[type="date"]'],
    ['eventos-editar-semana', 'Tomar agua', 'li.edit .day'],
  ].map(([name, routine, shown]) => ({
    name,
    path: '/rutinas',
    ready: 'li.row',
    open: async (/** @type {Page} */ page) => {
      await page.locator('li.row', { hasText: routine }).locator('.row-btn').click();
      await page.locator('li.menu [data-action="edit"]').click();
      await page.locator(shown).first().waitFor();
    },
    shown,
  })),
  {
    name: 'evento-nuevo',
    path: '/rutinas',
    ready: 'li.row',
    open: async (page) => {
      await page.locator('.cap-input').fill('Cita con el dentista');
      await page.locator('.cap-input').press('Enter');
      await page.locator('[data-form="event"] input[type="time"]').waitFor();
    },
    shown: '[data-form="event"] input[type="time"]',
  },
  { name: 'cronica', path: '/registro', ready: 'li.entry', shown: '.rtab-chip' },
  {
    name: 'cronica-buscar',
    path: '/registro',
    ready: 'li.entry',
    open: async (page) => {
      await page.locator('.rtab-chip').click();
      await page.locator('.search .chip[aria-label]').click();
      await page.locator('.dates input[type="date"]').first().waitFor();
    },
    shown: '.dates input[type="date"]',
  },
  { name: 'cronica-viaje', path: '/registro?tab=viaje', ready: '.rtab.on[data-tab="viaje"]', shown: '.rtab.on' },
  { name: 'cronica-logros', path: '/registro?tab=logros', ready: '.rtab.on[data-tab="logros"]', shown: '.rtab.on' },
  { name: 'ajustes-general', path: '/ajustes', ready: '[data-section="horarios"] .hlist li', shown: '.tema-item' },
  ...['notificaciones', 'datos', 'avanzado'].map((tab) => ({
    name: `ajustes-${tab}`,
    path: '/ajustes',
    ready: '[data-section="horarios"] .hlist li',
    open: (/** @type {Page} */ page) => ajustesTab(page, tab),
    shown: tab === 'datos' ? '.datos-tab button' : '.dtoggle',
  })),
];

/**
 * Waits until the page is dressed by the story in the scheme and its ground
 * has faded to it: a colour still changing would count as a focus shown.
 * @param {Page} page @param {'light' | 'dark'} scheme
 */
const storyShown = (page, scheme) =>
  eventually(() =>
    page.evaluate(
      (dark) =>
        getComputedStyle(document.documentElement).getPropertyValue('--tema-acento-legible').trim() !== '' &&
        document.documentElement.classList.contains('oscuro') === dark &&
        document.body.getAnimations().length === 0,
      scheme === 'dark',
    ),
  );

/**
 * The stops of the Tab key on the view as it stands that show no focus, each
 * as a line; keeps the view's screenshots.
 * @param {Page} page @param {View} view @param {'light' | 'dark'} scheme
 */
async function unseenStops(page, view, scheme) {
  const name = `${story}-${view.name}-${scheme}`;
  /** @type {string[]} */
  const faults = [];
  let shot = false;
  const window = /** @type {{ width: number, height: number }} */ (page.viewportSize());
  await tabStops(page, async (stop) => {
    const { x, y, width, height } = stop.box;
    const left = Math.max(0, Math.floor(x - MARGIN));
    const top = Math.max(0, Math.floor(y - MARGIN));
    const clip = {
      x: left,
      y: top,
      width: Math.min(window.width, Math.ceil(x + width + MARGIN)) - left,
      height: Math.min(window.height, Math.ceil(y + height + MARGIN)) - top,
    };
    const seen = {
      width: Math.min(window.width, x + width) - Math.max(0, x),
      height: Math.min(window.height, y + height) - Math.max(0, y),
    };
    if (clip.width <= 0 || clip.height <= 0 || seen.width <= 0 || seen.height <= 0) {
      faults.push(`${stop.what}: out of the window at (${Math.round(x)}, ${Math.round(y)})`);
      return;
    }
    const focused = await regionPixels(page, clip);
    const control = await page.evaluateHandle(() => /** @type {HTMLElement} */ (document.activeElement));
    try {
      if (!shot && (await control.evaluate((el, sel) => el.matches(sel), view.shown))) {
        await uncheckedScreenshot(page, { path: join(shotsDir, `focus-${name}.png`) });
        shot = true;
      }
      await control.evaluate((el) => el.blur());
      const unfocused = await regionPixels(page, clip);
      let changed = 0;
      for (let i = 0; i < focused.length; i++) {
        if (focused[i] !== unfocused[i] && contrast(focused[i], unfocused[i]) >= LEAST_CONTRAST) changed++;
      }
      // Back where the walk goes on from.
      await control.evaluate((el) => el.focus({ preventScroll: true }));
      const least = Math.round(2 * (seen.width + seen.height));
      if (changed < least) {
        const file = `focus-fault-${name}-${faults.length + 1}.png`;
        await uncheckedScreenshot(page, { path: join(shotsDir, file) });
        faults.push(`${stop.what}: ${changed} px change by ${LEAST_CONTRAST}:1, under ${least} (${file})`);
      }
    } finally {
      await control.dispose();
    }
  });
  if (!shot) faults.push(`no stop is ${view.shown}`);
  return faults.map((f) => `${view.name}, ${scheme}: ${f}`);
}

describe(`every stop of the Tab key shows its focus, with the story ${story}`, () => {
  for (const view of VIEWS) {
    it(`${view.name}, in both schemes`, async () => {
      if (view.mission) await call('set_vuro', { id: missionTask });
      /** @type {string[]} */
      const faults = [];
      try {
        for (const scheme of /** @type {const} */ (['light', 'dark'])) {
          // Each scheme from a fresh page: the frame reads the scheme as it starts.
          const page = await session.context.newPage();
          page.on('pageerror', (e) => pageErrors.push(`${view.name}: ${e.message}`));
          try {
            await page.emulateMedia({ colorScheme: scheme });
            await page.goto(session.origin + view.path);
            await page.locator(view.ready).first().waitFor();
            await storyShown(page, scheme);
            await view.open?.(page);
            faults.push(...(await unseenStops(page, view, scheme)));
          } finally {
            await page.close();
          }
        }
      } finally {
        if (view.mission) await call('clear_vuro');
      }
      assert.deepEqual(faults, [], 'stops that show no focus');
    });
  }
});
