// The order of the Tab key on every screen, against the real native side:
// each screen holding data is walked from its top, and every stop must come
// after the one before it as a person reads the screen (the rule is in
// ./a11y.mjs).
//
//   node tests/browser/reading.mjs DEVHOST
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { readingOrderJumps } from './a11y.mjs';
import { openSession } from './harness.mjs';

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');

/** @type {import('./harness.mjs').Session} */
let session;
/** @type {string} */
let origin;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} name @param {Record<string, unknown>} args */
const call = (name, args) => session.call(name, args);
/** @param {string} name @returns {Promise<Array<Record<string, any> & { id: number }>>} */
const rows = async (name) => /** @type {any} */ (await call(name, {}));

/** @param {string} path */
async function openPage(path) {
  const page = await session.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
  await page.goto(origin + path);
  return page;
}

before(async () => {
  session = await openSession(devhostPath, {
    devhostEnv: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/nuvel-test-bus' },
  });
  ({ origin } = session);
  await call('set_setting', { key: 'tema_idioma', value: 'en' });
});

after(async () => {
  await session?.close();
  assert.deepEqual(pageErrors, []);
});

describe('reading order', () => {
  it('takes the Tab key down every screen as a person reads it', async () => {
    const horario = { nombre: 'Trabajo', dias: '{"1":{"i":"00:00","f":"23:59"}}', color: '#3b82f6' };
    await call('add_horario', horario);
    /** @type {number[]} */
    const tasks = [];
    for (const [text, ambito] of [
      ['regar las plantas', null],
      ['leer el informe', 'Trabajo'],
      ['llamar al banco', null],
      ['ordenar fotos', null],
      ['pagar la luz', null],
    ]) {
      tasks.push(/** @type {{ id: number }} */ (await call('add_task', { text, ambito })).id);
    }
    await call('defer_task', { id: tasks[3] });
    await call('add_routine', {
      nombre: 'Tomar agua',
      hora: '23:59',
      dias: 'diario',
      avisoMinAntes: 0,
      fecha: '',
      cadaMeses: 0,
      cadaDias: 0,
      soloHabiles: false,
    });
    await call('add_note', { text: 'una idea', ambito: null });
    const page = await openPage('/');
    /** @type {string[]} */
    const jumps = [];
    /** @param {string} path @param {string[]} ready what shows once the screen has drawn its data */
    const walk = async (path, ready, where = path) => {
      await page.goto(origin + path);
      for (const what of ready) await page.locator(what).first().waitFor();
      jumps.push(...(await readingOrderJumps(page, where)));
    };
    try {
      // The day's mood and the journey card above the tasks to choose the mission from.
      await walk('/', ['.vuro-pick li', '.en-btn', '.viaje-card'], 'Inicio');
      await walk('/bandeja', ['[data-list="pending"] li.task', '[data-list="postponed"] li.task']);
      await walk('/rutinas', ['li.row']);
      await walk('/registro', ['li.entry']);
      for (const tab of ['viaje', 'logros']) await walk(`/registro?tab=${tab}`, [`.rtab.on[data-tab="${tab}"]`]);
      await walk('/ajustes', ['[data-section="horarios"] .hlist li']);
      for (const tab of ['notificaciones', 'datos', 'avanzado']) {
        await page.locator(`.atab[data-tab="${tab}"]`).click();
        await page.locator(`.atab.on[data-tab="${tab}"]`).waitFor();
        jumps.push(...(await readingOrderJumps(page, `/ajustes ${tab}`)));
      }
      await call('set_vuro', { id: tasks[0] });
      await walk('/', ['.vuro [data-action="start"]', '.engine'], 'Inicio with a mission');
      assert.deepEqual(jumps, [], 'the Tab key jumps back');
    } finally {
      await page.close();
      for (const t of await rows('list_tasks')) await call('delete_task', { id: t.id });
      for (const r of await rows('list_routines')) await call('delete_routine', { id: r.id });
      for (const h of await rows('list_horarios')) await call('delete_horario', { id: h.id });
    }
  });
});
