// Browser checks of Tareas, Eventos with the event form, and Crónica's diary
// against the real native side, with screenshots of each screen holding data.
//
//   node tests/browser/planning.mjs DEVHOST SCREENSHOT_DIR
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { openSession } from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */
/** @typedef {Record<string, any> & { id: number }} Row */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));

/** @type {import('./harness.mjs').Session | undefined} */
let session;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} name @param {Record<string, unknown>} [args] @returns {Promise<any>} */
const call = (name, args = {}) => /** @type {import('./harness.mjs').Session} */ (session).call(name, args);
/** @param {string} name @returns {Promise<Row[]>} */
const rows = (name) => call(name);

const two = (/** @type {number} */ n) => String(n).padStart(2, '0');
// The local date `n` days from today, as the native side and the page read it.
const dayFromToday = (/** @type {number} */ n) => {
  const d = new Date();
  d.setDate(d.getDate() + n);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
};

/** @param {string} path @param {{ colorScheme?: 'light' | 'dark' }} [options] */
async function openPage(path, { colorScheme = 'light' } = {}) {
  const s = /** @type {import('./harness.mjs').Session} */ (session);
  const page = await s.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
  await page.emulateMedia({ colorScheme });
  await page.goto(s.origin + path);
  await page.locator('main[data-screen]').waitFor();
  return page;
}

// The native side answers after the page has moved on; wait a bounded while.
/** @param {() => Promise<boolean>} check */
async function eventually(check) {
  for (let i = 0; i < 50; i++) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail('not reached within 5 s');
}

// Each scheme from a fresh page: the frame reads the scheme as it starts.
/** @param {string} name @param {string} path @param {(page: Page) => Promise<void>} prepare */
async function screenshots(name, path, prepare) {
  mkdirSync(shotsDir, { recursive: true });
  for (const colorScheme of /** @type {const} */ (['light', 'dark'])) {
    const page = await openPage(path, { colorScheme });
    await prepare(page);
    await page.screenshot({ path: join(shotsDir, `${name}-${colorScheme}.png`), fullPage: true, animations: 'disabled' });
    await page.close();
  }
}

/** @param {string} text */
async function addTask(text) {
  return /** @type {Row} */ (await call('add_task', { text, ambito: null }));
}

before(async () => {
  session = await openSession(devhostPath);
  await call('set_setting', { key: 'tema_idioma', value: 'en' });
});

after(async () => {
  await session?.close();
  assert.deepEqual(pageErrors, []);
});

describe('Tareas', () => {
  it('edits, postpones and finishes tasks through their menus, and the finished one shows on the diary', async () => {
    const edited = await addTask('llamar al banco');
    const later = await addTask('ordenar el garaje');
    const done = await addTask('pagar la luz');
    const page = await openPage('/bandeja');
    /** @param {number} id */
    const row = (id) => page.locator(`li.task[data-task="${id}"]`);
    /** @param {number} id @param {string} action */
    const menu = async (id, action) => {
      await row(id).locator('.task-btn').click();
      await page.locator(`li.menu[data-menu="${id}"] [data-action="${action}"]`).click();
    };

    await menu(edited.id, 'edit');
    await page.locator('.edit-text').fill('  llamar al banco por la tarjeta ');
    await page.locator('.edit-min').fill('35');
    await page.locator('li.edit button[type="submit"]').click();
    await row(edited.id).locator('.task-text', { hasText: 'llamar al banco por la tarjeta' }).waitFor();
    await row(edited.id).locator('.task-meta', { hasText: '~35 min' }).waitFor();

    await menu(later.id, 'postpone');
    await page.locator(`[data-list="postponed"] li.task[data-task="${later.id}"]`).waitFor();

    await menu(done.id, 'done');
    await row(done.id).waitFor({ state: 'detached' });

    const tasks = await rows('list_tasks');
    const byId = (/** @type {number} */ id) => /** @type {Row} */ (tasks.find((t) => t.id === id));
    assert.deepEqual(
      { text: byId(edited.id).text, duracion_est: byId(edited.id).duracion_est },
      { text: 'llamar al banco por la tarjeta', duracion_est: 35 }
    );
    assert.equal(byId(later.id).pospuesta, true);
    assert.equal(byId(done.id).done, true);
    await page.close();

    const diary = await openPage('/registro');
    await diary.locator(`li.entry[data-entry="task-${done.id}"] .title`, { hasText: 'pagar la luz' }).waitFor();
    await diary.close();
  });

  it('keeps a screenshot with schedules, groups, a postponed task and an open menu', async () => {
    const hoy = new Date().getDay();
    await call('add_horario', { nombre: 'Casa', dias: '{}', color: '#10b981' });
    await call('add_horario', { nombre: 'Oficina', dias: JSON.stringify({ [String(hoy)]: { i: '00:00', f: '23:59' } }), color: '#f59e0b' });
    const t1 = await addTask('preparar la reunión del lunes');
    await call('set_ambito', { kind: 'task', id: t1.id, ambito: 'Oficina' });
    const t2 = await addTask('regar las plantas');
    await call('set_ambito', { kind: 'task', id: t2.id, ambito: 'Casa' });
    const t3 = await addTask('escribir a Marta');
    await call('set_vuro', { id: t3.id });
    await screenshots('tareas-data', '/bandeja', async (page) => {
      await page.locator('.ambito-head[data-group="Oficina"]').waitFor();
      await page.locator(`li.task[data-task="${t2.id}"] .task-btn`).click();
      await page.locator(`li.menu[data-menu="${t2.id}"] [data-action="scope"]`).click();
    });
  });
});

describe('Eventos', () => {
  it('attending a repeating event moves it to its next date', async () => {
    const today = dayFromToday(0);
    await call('add_routine', {
      nombre: 'Pastilla', hora: '00:00', dias: '1111111', avisoMinAntes: 10, fecha: today,
      cadaMeses: 0, cadaDias: 3, soloHabiles: false, ambito: null
    });
    const routine = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.nombre === 'Pastilla'));
    const page = await openPage('/rutinas');
    await page.locator(`[data-card="hoy"] li.row[data-routine="${routine.id}"] .row-btn`).click();
    await page.locator(`li.menu[data-menu="${routine.id}"] [data-action="done"]`).click();
    await page.locator(`[data-card="semana"] li.row[data-routine="${routine.id}"]`).waitFor();
    const moved = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.id === routine.id));
    assert.deepEqual({ fecha: moved.fecha, last_done: moved.last_done }, { fecha: dayFromToday(3), last_done: today });
    await page.close();
  });

  it('keeps a screenshot of the four cards', async () => {
    /** @param {string} nombre @param {string} fecha @param {string} dias */
    const add = (nombre, fecha, dias = '1111111', cadaMeses = 0) =>
      call('add_routine', { nombre, hora: '09:30', dias, avisoMinAntes: 10, fecha, cadaMeses, cadaDias: 0, soloHabiles: false, ambito: null });
    await add('Meditar', '', '1111111');
    await add('Clase de yoga', '', '0000001');
    await add('Dentista', dayFromToday(1));
    await add('Renovar el pasaporte', dayFromToday(20), '1111111', 12);
    await add('Llamar al fontanero', dayFromToday(-2));
    await screenshots('eventos-data', '/rutinas', async (page) => {
      await page.locator('[data-card="vencidos"]').waitFor();
    });
  });
});
