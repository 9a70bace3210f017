// Browser checks of Tareas, Eventos with the event form, and Crónica's diary
// against the real native side, with screenshots of each screen holding data.
//
//   node tests/browser/planning.mjs DEVHOST SCREENSHOT_DIR
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  countOnce,
  eventually,
  openSession,
  screenshotPixels,
  settled,
  shootBothSchemes,
  textOnce,
  texts,
  useScheme,
} from './harness.mjs';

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

/**
 * @param {string} path
 * @param {{ colorScheme?: 'light' | 'dark', answers?: Record<string, unknown> }} [options]
 *   `answers`: commands answered by the test instead of the native side ({ ok } or { err }).
 */
async function openPage(path, { colorScheme = 'light', answers = {} } = {}) {
  const s = /** @type {import('./harness.mjs').Session} */ (session);
  const page = await s.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
  for (const [name, reply] of Object.entries(answers)) await answer(page, name, reply);
  await page.emulateMedia({ colorScheme });
  await page.goto(s.origin + path);
  await page.locator('main[data-screen]').waitFor();
  return page;
}

/** @param {Page} page @param {string} name @param {unknown} reply */
const answer = (page, name, reply) =>
  page.route(`**/__invoke/${name}`, (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(reply) }),
  );

/** @param {Page} page @param {string} line */
async function compose(page, line) {
  const input = page.locator('.cap-input');
  await input.fill(line);
  await input.press('Enter');
}

/** @param {Page} page */
const shownScreen = (page) => page.locator('main[data-screen]').getAttribute('data-screen');

// Each scheme from a fresh page: the frame reads the scheme as it starts.
/** @param {string} name @param {string} path @param {(page: Page) => Promise<void>} prepare */
async function screenshots(name, path, prepare) {
  mkdirSync(shotsDir, { recursive: true });
  for (const colorScheme of /** @type {const} */ (['light', 'dark'])) {
    const page = await openPage(path, { colorScheme });
    await prepare(page);
    await page.screenshot({
      path: join(shotsDir, `${name}-${colorScheme}.png`),
      fullPage: true,
      animations: 'disabled',
    });
    await page.close();
  }
}

// A slot that holds every minute of every day but the last: the page puts off
// the tasks of a slot once it has ended, so a check that needs the slot open
// waits out 23:59 (and the page's turn of the day) when it starts close to it.
const ALL_DAY = JSON.stringify(Object.fromEntries([0, 1, 2, 3, 4, 5, 6].map((d) => [d, { i: '00:00', f: '23:59' }])));
async function clearOfMidnight() {
  const now = new Date();
  const next = new Date(now);
  next.setHours(24, 0, 1, 0);
  if (next.getTime() - now.getTime() < 3 * 60_000)
    await new Promise((r) => setTimeout(r, next.getTime() - now.getTime()));
}

// A routine of every day at `hora`, without a warning.
/** @param {string} nombre @param {string} hora */
const addDailyRoutine = (nombre, hora) =>
  call('add_routine', {
    nombre,
    hora,
    dias: 'diario',
    avisoMinAntes: 0,
    fecha: '',
    cadaMeses: 0,
    cadaDias: 0,
    soloHabiles: false,
    ambito: null,
  });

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
      { text: 'llamar al banco por la tarjeta', duracion_est: 35 },
    );
    assert.equal(byId(later.id).pospuesta, true);
    assert.equal(byId(done.id).done, true);
    await page.close();

    const diary = await openPage('/registro');
    await diary.locator(`li.entry[data-entry="task-${done.id}"] .title`, { hasText: 'pagar la luz' }).waitFor();
    await diary.close();
  });

  it('clamps a long task in the list, shows it whole once opened, and edits it in a field that shows it whole', async () => {
    const long = 'revisar ' + 'el informe trimestral con todas sus notas '.repeat(12).trim();
    assert.ok(long.length >= 500);
    const task = await addTask(long);
    const page = await openPage('/bandeja');
    try {
      await page.setViewportSize({ width: 600, height: 900 });
      const text = page.locator(`li.task[data-task="${task.id}"] .task-text`);
      const whole = async (/** @type {import('playwright-core').Locator} */ at) => {
        const [scroll, client] = await at.evaluate((el) => [el.scrollHeight, el.clientHeight]);
        return scroll <= client + 1;
      };
      const height = () => text.evaluate((el) => el.getBoundingClientRect().height);
      await text.waitFor();
      // A few lines in the list, the rest cut off.
      assert.equal(await whole(text), false);
      assert.ok((await height()) < 80, `the list gives it ${await height()} px`);
      await page.locator(`li.task[data-task="${task.id}"] .task-btn`).click();
      assert.equal(
        await whole(text),
        true,
        `opened: ${await text.evaluate((el) => [el.scrollHeight, el.clientHeight])}`,
      );
      assert.ok((await height()) > 80);
      await page.locator(`li.menu[data-menu="${task.id}"] [data-action="edit"]`).click();
      const field = page.locator(`li.edit[data-edit="${task.id}"] .edit-text`);
      assert.equal(await field.inputValue(), long);
      assert.equal(
        await whole(field),
        true,
        `the field: ${await field.evaluate((el) => [el.scrollHeight, el.clientHeight, el.style.height])}`,
      );
      await page.screenshot({
        path: join(shotsDir, 'tareas-larga-editada-light.png'),
        fullPage: true,
        animations: 'disabled',
      });
      await screenshots(
        'tareas-larga',
        '/bandeja',
        async (p) => void (await p.locator(`li.task[data-task="${task.id}"]`).waitFor()),
      );
    } finally {
      await page.close();
      await call('delete_task', { id: task.id });
    }
  });

  it('the day review keeps the keyboard inside, and closes on Escape or its close button', async () => {
    const task = await addTask('revisar el día');
    const page = await openPage('/bandeja');
    const opener = page.locator('[data-action="review"]');
    const dialog = page.locator('[role="dialog"][data-dialog="review"]');
    try {
      await opener.click();
      await dialog.waitFor();
      const inside = () => page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'));
      assert.equal(await inside(), true);
      for (let i = 0; i < 6; i++) {
        await page.keyboard.press(i % 2 ? 'Shift+Tab' : 'Tab');
        assert.equal(await inside(), true, `after ${i + 1} presses`);
      }
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
      // The focus goes back to the button that opened it.
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-action')), 'review');
      await opener.click();
      await dialog.locator('[data-action="close"]').click();
      await dialog.waitFor({ state: 'detached' });
    } finally {
      await page.close();
      await call('delete_task', { id: task.id });
    }
  });

  it('keeps the tasks of a schedule named "otros" apart from the tasks of none', async () => {
    await clearOfMidnight();
    await call('add_horario', { nombre: 'otros', dias: ALL_DAY, color: '#f59e0b' });
    const [horario] = (await rows('list_horarios')).filter((h) => h.nombre === 'otros');
    const scoped = await addTask('ordenar el trastero');
    await call('set_ambito', { kind: 'task', id: scoped.id, ambito: 'otros' });
    const loose = await addTask('comprar sellos');
    try {
      const page = await openPage('/bandeja');
      for (const t of [scoped, loose]) await page.locator(`li.task[data-task="${t.id}"]`).waitFor();
      assert.equal(await countOnce(page.locator('.ambito-head'), 2), 2);
      await page.close();
    } finally {
      for (const t of [scoped, loose]) await call('delete_task', { id: t.id });
      await call('delete_horario', { id: horario.id });
    }
  });

  it('saves the edit form of tasks merged from a backup with an effort and minutes its forms never write', async () => {
    // As another device or an older backup left them: an effort that is no
    // level, and minutes out of the form's range.
    const merged = [
      { uuid: 'fusionada-alta', text: 'de otro equipo', esfuerzo: 'Alta', duracion_est: 20 },
      { uuid: 'fusionada-vacia', text: 'de un respaldo viejo', esfuerzo: '', duracion_est: 500 },
    ];
    const doc = { version: 3, settings: [], tasks: merged.map((t) => ({ ...t, updated_at: '2024-03-01 10:00:00' })) };
    await call('import_data', { json: JSON.stringify(doc), password: null, modo: 'fusionar' });
    const before = await rows('list_tasks');
    const ids = merged.map((m) => /** @type {Row} */ (before.find((t) => t.text === m.text)).id);
    // The merged tasks as stored, in the order above.
    const stored = async () => {
      const list = await rows('list_tasks');
      return ids.map((id) => /** @type {Row} */ (list.find((t) => t.id === id)));
    };
    const page = await openPage('/bandeja');
    try {
      for (const [i, { text }] of merged.entries()) {
        const id = ids[i];
        await page.locator(`li.task[data-task="${id}"] .task-btn`).click();
        await page.locator(`li.menu[data-menu="${id}"] [data-action="edit"]`).click();
        await page.locator('.edit-text').fill(`${text}, editada`);
        await page.locator('li.edit button[type="submit"]').click();
        await page.locator(`li.task[data-task="${id}"] .task-text`, { hasText: `${text}, editada` }).waitFor();
      }
      assert.equal(await countOnce(page.locator('.error'), 0), 0);
      // The effort stays as it came; the minutes are what the form showed.
      assert.deepEqual(
        (await stored()).map(({ text, esfuerzo, duracion_est }) => ({ text, esfuerzo, duracion_est })),
        [
          { text: 'de otro equipo, editada', esfuerzo: 'Alta', duracion_est: 20 },
          { text: 'de un respaldo viejo, editada', esfuerzo: '', duracion_est: 240 },
        ],
      );
      await screenshots('tareas-fusionada', '/bandeja', async (p) => {
        const row = p.locator(`li.task[data-task="${ids[0]}"]`);
        await row.locator('.task-btn').click();
        await p.locator(`li.menu[data-menu="${ids[0]}"] [data-action="edit"]`).click();
        await p.locator('.edit-text').waitFor();
      });
    } finally {
      await page.close();
      for (const id of ids) await call('delete_task', { id });
    }
  });

  it('keeps a screenshot with schedules, groups, a postponed task and an open menu', async () => {
    await clearOfMidnight();
    await call('add_horario', { nombre: 'Casa', dias: '{}', color: '#10b981' });
    await call('add_horario', { nombre: 'Oficina', dias: ALL_DAY, color: '#f59e0b' });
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

describe('Tareas with a task under way', () => {
  it('keeps a screenshot of the row of the task the engine is on', async () => {
    const task = await addTask('llamar al fontanero');
    try {
      await screenshots('tareas-en-curso', '/bandeja', async (page) => {
        await page.locator(`li.task[data-task="${task.id}"] [data-action="stage"]`).click();
        await page.locator('.engine[data-phase="suggested"] .eng-btn.main').click();
        await page.locator('.engine[data-phase="active"]').waitFor();
        await page.locator('nav a[data-screen="tareas"]').click();
        await page.locator(`li.task.active[data-task="${task.id}"] .en-curso`).waitFor();
      });
    } finally {
      await call('delete_task', { id: task.id });
    }
  });
});

describe('navigation marks', () => {
  // The "all done" mark of a screen's item comes only once its list is read:
  // the list's read is held back, and every mark the page draws meanwhile or
  // after is caught as it is added.
  for (const [screen, path, list] of [
    ['tareas', '/bandeja', 'list_tasks'],
    ['rutinas', '/rutinas', 'list_routines'],
  ]) {
    it(`${path} with open work never marks it done, not even before ${list} answers`, async () => {
      await clearOfMidnight();
      const task = await addTask('responder el correo');
      await addDailyRoutine('Cerrar la oficina', '23:59');
      const s = /** @type {import('./harness.mjs').Session} */ (session);
      const page = await s.context.newPage();
      try {
        await page.addInitScript(() => {
          const w = /** @type {Window & { marked?: boolean }} */ (window);
          w.marked = false;
          new MutationObserver(() => {
            if (document.querySelector('nav a.ni .badge')) w.marked = true;
          }).observe(document, { childList: true, subtree: true });
        });
        /** @type {() => void} */
        let release = () => {};
        const held = new Promise((r) => (release = () => r(undefined)));
        await page.route(`**/__invoke/${list}`, async (route) => {
          await held;
          await route.continue();
        });
        await page.goto(s.origin + path);
        await page.locator(`main[data-screen="${screen}"] nav a.ni`).first().waitFor();
        // Two frames drawn while the list is on its way.
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        release();
        await page
          .locator(screen === 'tareas' ? 'li.task' : 'li.row')
          .first()
          .waitFor();
        const marked = await page.evaluate(() => /** @type {Window & { marked?: boolean }} */ (window).marked);
        assert.equal(marked, false);
      } finally {
        await page.close();
        await call('delete_task', { id: task.id });
        for (const r of await rows('list_routines')) await call('delete_routine', { id: r.id });
      }
    });
  }
});

describe('a blank name or text', () => {
  // Each form refuses it at its field, in the interface language, and hands
  // that field the focus; nothing is stored.
  it('is said at the field of the task, the event and the new event, which takes the focus', async () => {
    const en = texts('en');
    const task = await addTask('lavar el coche');
    await addDailyRoutine('Regar', '08:00');
    const routine = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.nombre === 'Regar'));
    /** @type {[path: string, open: (p: Page) => Promise<void>, field: string, save: string, said: string, note: string][]} */
    const forms = [
      [
        '/bandeja',
        async (p) => {
          await p.locator(`li.task[data-task="${task.id}"] .task-btn`).click();
          await p.locator(`li.menu[data-menu="${task.id}"] [data-action="edit"]`).click();
        },
        '.edit-text',
        'li.edit button[type="submit"]',
        en.nativo_texto_vacio,
        'li.edit .field-note',
      ],
      [
        '/rutinas',
        async (p) => {
          await p.locator(`li.row[data-routine="${routine.id}"] .row-btn`).click();
          await p.locator(`li.menu[data-menu="${routine.id}"] [data-action="edit"]`).click();
        },
        `li.edit[data-edit="${routine.id}"] input.grow`,
        `li.edit[data-edit="${routine.id}"] button[type="submit"]`,
        en.nativo_evento_sin_nombre,
        'li.edit .field-note',
      ],
      [
        '/rutinas',
        async (p) => {
          await compose(p, 'Cita');
          await p.locator('[data-form="event"]').waitFor();
        },
        '.cap-input',
        '[data-action="add-event"]',
        en.nativo_evento_sin_nombre,
        '.cap-error',
      ],
    ];
    try {
      for (const [path, open, field, save, said, note] of forms) {
        const page = await openPage(path);
        try {
          await open(page);
          await page.locator(field).fill('  ');
          await page.locator(save).click();
          assert.equal(await textOnce(page.locator(note), said), said, `${path} ${field}`);
          assert.equal(
            await page.locator(field).evaluate((el) => el === document.activeElement),
            true,
            `${path}: the focus is on ${field}`,
          );
          // The capture bar's refusal is shot with the composer's own states.
          if (field !== '.cap-input') {
            mkdirSync(shotsDir, { recursive: true });
            await shootBothSchemes(page, shotsDir, `blank-${path.slice(1)}`);
          }
        } finally {
          await page.close();
        }
      }
      assert.equal((await rows('list_tasks')).find((t) => t.id === task.id)?.text, 'lavar el coche');
      const names = (await rows('list_routines')).map((r) => r.nombre);
      assert.ok(names.includes('Regar') && !names.some((n) => n.trim() === ''), JSON.stringify(names));
    } finally {
      await call('delete_task', { id: task.id });
      await call('delete_routine', { id: routine.id });
    }
  });
});

describe('Eventos', () => {
  it('attending a repeating event moves it to its next date', async () => {
    const today = dayFromToday(0);
    await call('add_routine', {
      nombre: 'Pastilla',
      hora: '00:00',
      dias: '1111111',
      avisoMinAntes: 10,
      fecha: today,
      cadaMeses: 0,
      cadaDias: 3,
      soloHabiles: false,
      ambito: null,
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

  it('renames an event merged from a backup with a time and date its forms never write, keeping both', async () => {
    const merged = {
      uuid: 'fusionado-cita',
      nombre: 'Cita de otro equipo',
      hora: '7:00',
      dias: '1111111',
      aviso_min_antes: 10,
      fecha: '2026-02-30',
      updated_at: '2024-03-01 10:00:00',
    };
    const doc = { version: 3, settings: [], routines: [merged] };
    await call('import_data', { json: JSON.stringify(doc), password: null, modo: 'fusionar' });
    const { id } = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.nombre === merged.nombre));
    const page = await openPage('/rutinas');
    try {
      await page.locator(`li.row[data-routine="${id}"] .row-btn`).click();
      await page.locator(`li.menu[data-menu="${id}"] [data-action="edit"]`).click();
      const form = page.locator(`li.edit[data-edit="${id}"]`);
      await form.locator('input.grow').fill('Cita renombrada');
      await form.locator('button[type="submit"]').click();
      await form.waitFor({ state: 'detached' });
      assert.equal(await countOnce(page.locator('.error'), 0), 0);
      const stored = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.id === id));
      assert.deepEqual(
        { nombre: stored.nombre, hora: stored.hora, fecha: stored.fecha },
        { nombre: 'Cita renombrada', hora: '7:00', fecha: '2026-02-30' },
      );
    } finally {
      await page.close();
      await call('delete_routine', { id });
    }
  });

  it('keeps a screenshot of the four cards', async () => {
    /** @param {string} nombre @param {string} fecha @param {string} dias */
    const add = (nombre, fecha, dias = '1111111', cadaMeses = 0) =>
      call('add_routine', {
        nombre,
        hora: '09:30',
        dias,
        avisoMinAntes: 10,
        fecha,
        cadaMeses,
        cadaDias: 0,
        soloHabiles: false,
        ambito: null,
      });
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

describe('event form', () => {
  it('turns a task into an event: the form opens filled and the saved routine replaces the task', async () => {
    const task = await addTask('revisión del coche');
    const page = await openPage('/bandeja');
    await page.locator(`li.task[data-task="${task.id}"] .task-btn`).click();
    await page.locator(`li.menu[data-menu="${task.id}"] [data-action="edit"]`).click();
    await page.locator('[data-action="to-event"]').click();
    await page.locator('[data-form="event"]').waitFor();
    const filled = () => page.locator('.cap-input').inputValue();
    assert.equal(await settled(filled, (v) => v === 'revisión del coche'), 'revisión del coche');
    assert.equal(await page.locator('.cap-input').getAttribute('placeholder'), 'Event name');
    await page.locator('[data-form="event"] .hora').fill('10:15');
    await page.locator('[data-action="add-event"]').click();
    await page.locator('[data-form="event"]').waitFor({ state: 'detached' });
    const routine = (await rows('list_routines')).find((r) => r.nombre === 'revisión del coche');
    assert.ok(routine, 'no routine stored');
    assert.deepEqual(
      { hora: routine.hora, fecha: routine.fecha, dias: routine.dias },
      { hora: '10:15', fecha: dayFromToday(1), dias: '1111111' },
    );
    await eventually(async () => !(await rows('list_tasks')).some((t) => t.id === task.id));
    await page.close();
  });

  it('dims a short page evenly while the form is open, with no edge where the page ends', async () => {
    const page = await openPage('/rutinas', { answers: { list_routines: { ok: [] } } });
    try {
      await compose(page, 'Cita con el dentista');
      await page.locator('[data-form="event"]').waitFor();
      await page.locator('.cap-backdrop').waitFor();
      const end = await page.evaluate(() => document.body.getBoundingClientRect().bottom);
      const form = await page.locator('[data-form="event"]').evaluate((el) => el.getBoundingClientRect().top);
      assert.ok(end + 24 < form, `the page (${end} px) is not shorter than the form's top (${form} px)`);
      // The mean colour of a row of the window just above where the page ends and just below it.
      const meanOfRow = async (/** @type {number} */ y) => {
        const shot = await page.screenshot({ animations: 'disabled', clip: { x: 0, y, width: 500, height: 1 } });
        const pixels = await screenshotPixels(page, shot);
        return [16, 8, 0].map((at) => pixels.reduce((sum, rgb) => sum + ((rgb >> at) & 255), 0) / pixels.length);
      };
      const [above, below] = [await meanOfRow(end - 8), await meanOfRow(end + 8)];
      const step = above.reduce((sum, v, c) => sum + Math.abs(v - below[c]), 0);
      assert.ok(step < 24, `the dimmed page changes colour where it ends: ${above} above, ${below} below`);
    } finally {
      await page.close();
    }
  });

  it('keeps a screenshot of the form open over a short page', async () => {
    await screenshots('event-form', '/rutinas', async (page) => {
      await compose(page, 'Cita con el dentista');
      await page.locator('[data-form="event"]').waitFor();
    });
  });

  it('refuses Save without a date, marking the field and keeping the form, then saves once a date is set', async () => {
    const page = await openPage('/rutinas');
    await compose(page, 'Cita médica');
    await page.locator('[data-form="event"]').waitFor();
    await page.locator('[data-form="event"] .fecha').fill('');
    await page.locator('[data-action="add-event"]').click();
    await page.locator('[data-form="event"] .fecha.invalid').waitFor();
    assert.equal(await page.locator('.cap-input').inputValue(), 'Cita médica');
    assert.equal((await rows('list_routines')).filter((r) => r.nombre === 'Cita médica').length, 0);
    await page.locator('[data-form="event"] .fecha').fill(dayFromToday(5));
    await page.locator('.cap-input').press('Enter');
    await page.locator('[data-form="event"]').waitFor({ state: 'detached' });
    const stored = (await rows('list_routines')).filter((r) => r.nombre === 'Cita médica');
    assert.deepEqual(
      stored.map((r) => r.fecha),
      [dayFromToday(5)],
    );
    await page.locator(`[data-card="semana"] li.row[data-routine="${stored[0].id}"]`).waitFor();
    await page.close();
  });

  // The native side would store them as 0 without a word. A row from another
  // device that holds more than the field offers still saves as it is.
  it('says minutes before below 0 at their field in both forms, which takes the focus, and stores nothing then', async () => {
    const said = texts('en').ev_min_antes_invalido;
    await call('add_routine', {
      nombre: 'Regar el huerto',
      hora: '07:30',
      dias: '1111111',
      avisoMinAntes: 200,
      fecha: '',
      cadaMeses: 0,
      cadaDias: 0,
      soloHabiles: false,
      ambito: null,
    });
    const far = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.nombre === 'Regar el huerto'));
    /** @param {Page} page @param {string} field @param {string} note */
    const refused = async (page, field, note) => {
      assert.equal(await textOnce(page.locator(note), said), said);
      assert.equal(await page.locator(field).getAttribute('aria-invalid'), 'true');
      assert.equal(
        await page.locator(field).getAttribute('aria-describedby'),
        await page.locator(note).getAttribute('id'),
      );
      assert.equal(await page.locator(field).evaluate((el) => el === document.activeElement), true, field);
    };
    const page = await openPage('/rutinas');
    try {
      await compose(page, 'Recoger el paquete');
      const aviso = '[data-form="event"] input[aria-labelledby="ev-min-antes"]';
      await page.locator(aviso).fill('-5');
      await page.locator('[data-action="add-event"]').click();
      await refused(page, aviso, '[data-form="event"] .field-note');
      mkdirSync(shotsDir, { recursive: true });
      await shootBothSchemes(page, shotsDir, 'event-form-min-antes');
      assert.equal((await rows('list_routines')).filter((r) => r.nombre === 'Recoger el paquete').length, 0);
      await page.locator(aviso).fill('15');
      await page.locator('.cap-input').press('Enter');
      await page.locator('[data-form="event"]').waitFor({ state: 'detached' });
      assert.deepEqual(
        (await rows('list_routines')).filter((r) => r.nombre === 'Recoger el paquete').map((r) => r.aviso_min_antes),
        [15],
      );

      // The line lets go, and its backdrop with it.
      await page.locator('.cap-input').blur();
      await page.locator(`li.row[data-routine="${far.id}"] .row-btn`).click();
      await page.locator(`li.menu[data-menu="${far.id}"] [data-action="edit"]`).click();
      const edit = `li.edit[data-edit="${far.id}"]`;
      const editAviso = `${edit} input[aria-labelledby="ev-edit-min-antes"]`;
      assert.equal(await page.locator(editAviso).inputValue(), '200');
      await page.locator(editAviso).fill('-5');
      await page.locator(`${edit} button[type="submit"]`).click();
      await refused(page, editAviso, `${edit} .field-note`);
      await shootBothSchemes(page, shotsDir, 'rutinas-edit-min-antes');
      // A day that is on looks it in either scheme: Monday off beside Tuesday on.
      const days = page.locator(`${edit} .day`);
      for (const scheme of /** @type {const} */ (['light', 'dark'])) {
        await useScheme(page, scheme);
        await days.first().click();
        const [off, on] = await days.evaluateAll((els) =>
          els.slice(0, 2).map((el) => getComputedStyle(el).backgroundColor),
        );
        assert.notEqual(off, on, scheme);
        await days.first().click();
      }
      await page.emulateMedia({ colorScheme: 'light' });
      assert.equal((await rows('list_routines')).find((r) => r.id === far.id)?.aviso_min_antes, 200);
      await page.locator(editAviso).fill('200');
      await page.locator(`${edit} input.grow`).fill('Regar el huerto grande');
      await page.locator(`${edit} button[type="submit"]`).click();
      await page.locator(edit).waitFor({ state: 'detached' });
      const saved = (await rows('list_routines')).find((r) => r.id === far.id);
      assert.deepEqual([saved?.nombre, saved?.aviso_min_antes], ['Regar el huerto grande', 200]);
    } finally {
      await page.close();
      for (const r of await rows('list_routines'))
        if (r.id === far.id || r.nombre === 'Recoger el paquete') await call('delete_routine', { id: r.id });
    }
  });

  // Saving would store them as 1 or their whole part without a word. A count
  // above the field's spinner, as a row from another device may hold, still
  // saves as it is, from either form.
  it('says a repeat count below 1, a fraction or none at its field in both forms, which takes the focus, and stores nothing then', async () => {
    const en = texts('en');
    const wrong = ['0', '-3', '2.5', ''];
    await call('add_routine', {
      nombre: 'Cambiar el filtro',
      hora: '08:00',
      dias: '1111111',
      avisoMinAntes: 10,
      fecha: dayFromToday(3),
      cadaMeses: 0,
      cadaDias: 1500,
      soloHabiles: false,
      ambito: null,
    });
    const far = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.nombre === 'Cambiar el filtro'));
    /** @param {Page} page @param {string} form @param {string} value */
    const refused = async (page, form, value) => {
      const field = page.locator(`${form} input.count[aria-label="${en.ev_cada_label}"]`);
      const note = page.locator(`${form} .field-note`);
      assert.equal(await textOnce(note, en.ev_cada_invalido), en.ev_cada_invalido, value);
      assert.equal(await field.getAttribute('aria-invalid'), 'true', value);
      assert.equal(await field.getAttribute('aria-describedby'), await note.getAttribute('id'), value);
      assert.equal(await field.evaluate((el) => el === document.activeElement), true, value);
    };
    const page = await openPage('/rutinas');
    try {
      await compose(page, 'Podar el seto');
      const form = '[data-form="event"]';
      await page.locator(`${form} .cada`).selectOption('dias');
      const count = page.locator(`${form} input.count[aria-label="${en.ev_cada_label}"]`);
      for (const value of wrong) {
        await count.fill(value);
        await page.locator('[data-action="add-event"]').click();
        await refused(page, form, value);
      }
      mkdirSync(shotsDir, { recursive: true });
      await shootBothSchemes(page, shotsDir, 'event-form-cada');
      assert.equal((await rows('list_routines')).filter((r) => r.nombre === 'Podar el seto').length, 0);
      await count.fill('1500');
      // The note goes as the field is mended.
      assert.equal(await countOnce(page.locator(`${form} .field-note`), 0), 0);
      await page.locator('.cap-input').press('Enter');
      await page.locator(form).waitFor({ state: 'detached' });
      assert.deepEqual(
        (await rows('list_routines')).filter((r) => r.nombre === 'Podar el seto').map((r) => r.cada_dias),
        [1500],
      );

      await page.locator('.cap-input').blur();
      await page.locator(`li.row[data-routine="${far.id}"] .row-btn`).click();
      await page.locator(`li.menu[data-menu="${far.id}"] [data-action="edit"]`).click();
      const edit = `li.edit[data-edit="${far.id}"]`;
      const editCount = page.locator(`${edit} input.count[aria-label="${en.ev_cada_label}"]`);
      assert.equal(await editCount.inputValue(), '1500');
      for (const value of wrong) {
        await editCount.fill(value);
        await page.locator(`${edit} button[type="submit"]`).click();
        await refused(page, edit, value);
      }
      await shootBothSchemes(page, shotsDir, 'rutinas-edit-cada');
      assert.equal((await rows('list_routines')).find((r) => r.id === far.id)?.cada_dias, 1500);
      await editCount.fill('1500');
      await page.locator(`${edit} input.grow`).fill('Cambiar el filtro del agua');
      await page.locator(`${edit} button[type="submit"]`).click();
      await page.locator(edit).waitFor({ state: 'detached' });
      const saved = (await rows('list_routines')).find((r) => r.id === far.id);
      assert.deepEqual([saved?.nombre, saved?.cada_dias], ['Cambiar el filtro del agua', 1500]);
    } finally {
      await page.close();
      for (const r of await rows('list_routines'))
        if (r.id === far.id || r.nombre === 'Podar el seto') await call('delete_routine', { id: r.id });
    }
  });
});

describe('calendar import', () => {
  it('offers the shared calendar events and stores the ticked ones as routines', async () => {
    const ics = [
      'BEGIN:VCALENDAR',
      'BEGIN:VEVENT',
      'SUMMARY:Concierto <b>en el parque</b>',
      'DTSTART;TZID=Europe/Madrid:20270314T193000',
      'END:VEVENT',
      'BEGIN:VEVENT',
      'SUMMARY:No importar',
      'DTSTART:20270315T080000',
      'END:VEVENT',
      'BEGIN:VEVENT',
      'SUMMARY:Feria',
      'DTSTART;VALUE=DATE:20270401',
      'END:VEVENT',
      'END:VCALENDAR',
    ].join('\r\n');
    const page = await openPage('/', { answers: { get_shared_text: { ok: ics } } });
    const dialog = page.locator('[data-dialog="ics"]');
    await dialog.waitFor();
    assert.equal(await shownScreen(page), 'rutinas');
    assert.equal(await textOnce(dialog.locator('h2'), 'Import 3 events?'), 'Import 3 events?');
    assert.equal(await dialog.locator('li .name').first().textContent(), 'Concierto <b>en el parque</b>');
    await dialog.locator('li', { hasText: 'No importar' }).locator('input[type="checkbox"]').uncheck();
    await dialog.locator('[data-action="import"]').click();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('li.row', { hasText: 'Feria' }).waitFor();
    const stored = (await rows('list_routines'))
      .filter((r) => ['Concierto <b>en el parque</b>', 'No importar', 'Feria'].includes(r.nombre))
      .map((r) => [r.nombre, r.fecha, r.hora]);
    assert.deepEqual(stored.sort(), [
      ['Concierto <b>en el parque</b>', '2027-03-14', '19:30'],
      ['Feria', '2027-04-01', '09:00'],
    ]);
    await page.close();
  });
});

describe('Crónica diary', () => {
  it('shows a run of sessions as one row and deleting it removes every session', async () => {
    await call('set_setting', { key: 'history_protection', value: 'off' });
    try {
      const task = await addTask('escribir el informe');
      for (const minutes of [25, 25, 15]) await call('record_session', { taskId: task.id, minutes });
      const page = await openPage('/registro');
      const run = page.locator('li.entry[data-kind="session"]', { hasText: 'escribir el informe' });
      await run.locator('.meta', { hasText: '65 min' }).waitFor();
      assert.equal(await countOnce(run, 1), 1);
      const meta = () => run.locator('.meta').textContent();
      assert.match(String(await settled(meta, (t) => /\+13 ⭐/.test(String(t)))), /\+13 ⭐/);
      await run.locator('.title-btn').click();
      await run.locator('[data-action="delete"]').click();
      await run.locator('[data-action="delete-yes"]').click();
      await run.waitFor({ state: 'detached' });
      assert.equal(
        (await rows('list_activity')).filter((e) => e.kind === 'session' && e.text === 'escribir el informe').length,
        0,
      );
      await page.close();
    } finally {
      await call('set_setting', { key: 'history_protection', value: '3' });
    }
  });

  it('keeps the link dialog open with its title when storing fails, and closes it once the note is stored', async () => {
    const page = await openPage('/registro', { answers: { titulo_para_url: { ok: 'Guía de ejemplo' } } });
    await answer(page, 'add_note', { err: 'disco lleno' });
    await compose(page, '#https://example.com/guia');
    const dialog = page.locator('[data-dialog="link"]');
    await dialog.waitFor();
    assert.equal(await dialog.locator('.url').textContent(), 'https://example.com/guia');
    await dialog.locator('input').fill('Guía práctica');
    await dialog.locator('button[type="submit"]').click();
    await dialog.locator('.error', { hasText: 'disco lleno' }).waitFor();
    assert.equal(await dialog.locator('input').inputValue(), 'Guía práctica');
    await page.unroute('**/__invoke/add_note');
    await dialog.locator('input').press('Enter');
    await dialog.waitFor({ state: 'detached' });
    const note = page.locator('li.entry[data-kind="note"]', { hasText: 'Guía práctica' });
    await note.waitFor();
    assert.ok(
      (await rows('list_activity')).some(
        (e) => e.kind === 'note' && e.text === '[Guía práctica](https://example.com/guia)',
      ),
    );
    await page.close();
  });

  it('keeps a screenshot of the diary with schedules, a mood, notes and a search open', async () => {
    await call('add_note', { text: 'Idea: ordenar las fotos por año', ambito: 'Casa' });
    await call('add_mood', { nivel: 'alta', ambito: null });
    await screenshots('cronica-data', '/registro', async (page) => {
      await page.locator('li.entry[data-kind="animo"]').first().waitFor();
    });
    await screenshots('cronica-search', '/registro', async (page) => {
      await page.locator('button.rtab-chip').click();
      await page.locator('.search .q').fill('gu');
      await page.locator('li.entry[data-kind="note"]').first().waitFor();
    });
  });
});

describe('long lists', () => {
  const N = 150;
  /** @param {Page} page @param {import('playwright-core').Locator} target */
  async function endUntil(page, target) {
    // The keys go to the document, not to a field.
    await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement)?.blur());
    for (let i = 0; i < 20 && !(await target.count()); i++) {
      await page.keyboard.press('End');
      await page.waitForTimeout(150);
    }
    await target.waitFor();
  }

  it('draws Tareas a page at a time and grows it by keyboard, down to the oldest task', async () => {
    /** @type {Row[]} */
    const made = [];
    for (let i = 0; i < N; i++) made.push(await addTask(`tarea larga ${String(i).padStart(3, '0')}`));
    try {
      const page = await openPage('/bandeja');
      const drawn = page.locator('li.task');
      await page.locator(`li.task[data-task="${made[N - 1].id}"]`).waitFor();
      const first = await drawn.count();
      assert.ok(first >= 40 && first < N, `${first} rows drawn at first`);

      // Focus walking down the list draws the next page before it runs out.
      const lastDrawn = drawn.nth(first - 1);
      await lastDrawn.locator('.stage').focus();
      await eventually(async () => (await drawn.count()) > first);
      await page.keyboard.press('Tab');
      const next = await drawn.nth(first).getAttribute('data-task');
      assert.equal(
        await page.evaluate(() => document.activeElement?.closest('li.task')?.getAttribute('data-task')),
        next,
      );

      await endUntil(page, page.locator(`li.task[data-task="${made[0].id}"]`));
      const open = (await rows('list_tasks')).filter((t) => !t.done).length;
      assert.equal(await countOnce(drawn, open), open);
      await page.close();
    } finally {
      for (const t of made) await call('delete_task', { id: t.id });
    }
  });

  it('brings a task just added into view and marks it, behind 320 priority tasks', async () => {
    /** @type {Row[]} */
    const made = [];
    for (let i = 0; i < 320; i++) {
      const t = await addTask(`prioritaria ${String(i).padStart(3, '0')}`);
      await call('set_priority', { id: t.id, value: true });
      made.push(t);
    }
    const page = await openPage('/bandeja');
    try {
      await page.locator(`li.task[data-task="${made[319].id}"]`).waitFor();
      await compose(page, 'comprar pilas para el mando');
      const row = page.locator('li.task.recien', { hasText: 'comprar pilas para el mando' });
      await row.waitFor();
      // Within the window, above the capture bar.
      const inView = () =>
        row.evaluate((el) => {
          const r = el.getBoundingClientRect();
          const bar = document.querySelector('.composer')?.getBoundingClientRect().top ?? innerHeight;
          return r.top >= 0 && r.bottom <= bar;
        });
      assert.equal(await settled(inView, Boolean), true, 'the task just added is not in view');
      // Its menu opens clear of the capture bar too, once the line, which
      // keeps the focus for the next capture, lets go of it.
      await page.locator('.cap-input').press('Escape');
      await page.locator('.cap-backdrop').waitFor({ state: 'detached' });
      await page.locator('li.task', { hasText: 'comprar pilas para el mando' }).locator('.task-btn').click();
      const menuInView = () =>
        page.locator('li.menu').evaluate((el) => {
          const bar = document.querySelector('.composer')?.getBoundingClientRect().top ?? innerHeight;
          return el.getBoundingClientRect().bottom <= bar;
        });
      assert.equal(await settled(menuInView, Boolean), true, 'its menu opens behind the capture bar');
      const added = /** @type {Row} */ (
        (await rows('list_tasks')).find((t) => t.text === 'comprar pilas para el mando')
      );
      made.push(added);
    } finally {
      await page.close();
      for (const t of made) await call('delete_task', { id: t.id });
    }
  });

  it('draws the diary a page at a time while its search and count cover every entry', async () => {
    for (let i = 0; i < N; i++)
      await call('add_note', { text: `nota larga ${String(i).padStart(3, '0')}`, ambito: null });
    const notes = (await rows('list_activity')).filter((e) => e.kind === 'note' && e.text.startsWith('nota larga '));
    try {
      const page = await openPage('/registro');
      const drawn = page.locator('li.entry');
      // Which note comes first depends on whether they were all made in one
      // second (a slow machine spreads them over several).
      await page.locator('li.entry', { hasText: 'nota larga' }).first().waitFor();
      const first = await drawn.count();
      const all = (await rows('list_activity')).length;
      assert.ok(first >= 40 && first < all, `${first} of ${all} entries drawn at first`);

      await page.locator('button.rtab-chip').click();
      await page.locator('.search .q').fill('nota larga 00');
      await page.locator('li.entry', { hasText: 'nota larga 000' }).waitFor();
      assert.equal(await countOnce(drawn, 10), 10);
      const count = () => page.locator('.search .count').textContent();
      assert.match(String(await settled(count, (t) => /10/.test(String(t)))), /10/);

      await page.locator('.search .q').fill('');
      await eventually(async () => (await drawn.count()) === first);
      await endUntil(page, page.locator('li.entry', { hasText: 'nota larga 000' }));
      await page.close();
    } finally {
      for (const n of notes) await call('delete_activity', { kind: 'note', id: n.id });
    }
  });
});

describe('keyboard', () => {
  /** @param {Page} page */
  const focused = (page) =>
    page.evaluate(() => {
      const el = document.activeElement;
      return el ? (el.getAttribute('data-action') ?? el.className) : null;
    });

  /**
   * Waits for the focus to settle on the control of that `data-action`.
   * @param {Page} page @param {string} action @param {string} after
   */
  const actionFocused = async (page, action, after) => {
    const at = await settled(
      () => focused(page),
      (f) => f === action,
    );
    assert.equal(at, action, `${after}: the focus is on ${at}`);
  };

  it('Escape closes each panel opened in place, innermost first, and the focus goes back to its control', async () => {
    // Without schedules, Tareas offers to postpone every task at once.
    for (const h of await rows('list_horarios')) await call('delete_horario', { id: h.id });
    const task = await addTask('llamar al taller');
    await call('add_routine', {
      nombre: 'Riego',
      hora: '07:00',
      dias: '1111111',
      avisoMinAntes: 10,
      fecha: '',
      cadaMeses: 0,
      cadaDias: 0,
      soloHabiles: false,
      ambito: null,
    });
    const routine = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.nombre === 'Riego'));
    await call('add_note', { text: 'una nota para el menú', ambito: null });
    const note = /** @type {Row} */ ((await rows('list_activity')).find((e) => e.text === 'una nota para el menú'));
    const row = `li.task[data-task="${task.id}"]`;
    const menu = `li.menu[data-menu="${task.id}"]`;
    /** @type {[path: string, open: (page: Page) => Promise<void>, panel: string, back: string][]} */
    const panels = [
      ['/bandeja', (p) => p.locator(`${row} .task-btn`).click(), menu, 'task-btn'],
      [
        '/bandeja',
        async (p) => {
          await p.locator(`${row} .task-btn`).click();
          await p.locator(`${menu} [data-action="energy"]`).click();
        },
        `${menu} [data-picker="energy"]`,
        'energy',
      ],
      [
        '/bandeja',
        async (p) => {
          await p.locator(`${row} .task-btn`).click();
          await p.locator(`${menu} [data-action="edit"]`).click();
        },
        `li.edit[data-edit="${task.id}"]`,
        'task-btn',
      ],
      ['/bandeja', (p) => p.locator('[data-action="postpone-all"]').click(), '.card-head .confirm', 'postpone-all'],
      [
        '/rutinas',
        (p) => p.locator(`li.row[data-routine="${routine.id}"] .row-btn`).click(),
        `li.menu[data-menu="${routine.id}"]`,
        'row-btn',
      ],
      [
        '/rutinas',
        async (p) => {
          await p.locator(`li.row[data-routine="${routine.id}"] .row-btn`).click();
          await p.locator(`li.menu[data-menu="${routine.id}"] [data-action="edit"]`).click();
        },
        `li.edit[data-edit="${routine.id}"]`,
        'row-btn',
      ],
      [
        '/registro',
        (p) => p.locator(`li.entry[data-entry="note-${note.id}"] .title-btn`).click(),
        `li.entry[data-entry="note-${note.id}"] .menu`,
        'title-btn',
      ],
      [
        '/rutinas',
        async (p) => {
          await compose(p, 'Revisión anual');
          await p.locator('[data-form="event"] .hora').focus();
        },
        '[data-form="event"]',
        'cap-input',
      ],
    ];
    try {
      for (const [path, open, panel, back] of panels) {
        const page = await openPage(path);
        try {
          await open(page);
          await page.locator(panel).waitFor();
          await page.keyboard.press('Escape');
          await page.locator(panel).waitFor({ state: 'detached' });
          const at = await settled(
            () => focused(page),
            (f) => !!f?.split(' ').includes(back),
          );
          assert.ok(at?.split(' ').includes(back), `${panel}: the focus is on ${at}, not ${back}`);
          if (panel.includes('[data-picker')) {
            // The menu it was opened from is next.
            await page.keyboard.press('Escape');
            await page.locator(menu).waitFor({ state: 'detached' });
          }
        } finally {
          await page.close();
        }
      }
      // Nothing was saved or changed on the way.
      assert.equal((await rows('list_routines')).filter((r) => r.nombre === 'Revisión anual').length, 0);
    } finally {
      await call('delete_task', { id: task.id });
      await call('delete_routine', { id: routine.id });
      await call('delete_activity', { kind: 'note', id: note.id });
    }
  });

  /**
   * Waits for the focus to settle on `at`: a row's id when the control that
   * stands for the row has it (`row`'s `control`, its id in `idAttribute`),
   * else the start of the focused element's tag and class ('p.empty').
   * @param {Page} page @param {{ row: string, control: string, idAttribute: string }} kind
   */
  const focusOn = (page, { row, control, idAttribute }) => {
    const focusedOn = () =>
      page.evaluate(
        ([row, control, idAttribute]) => {
          const el = document.activeElement;
          const id = el?.matches(control) ? el.closest(row)?.getAttribute(idAttribute) : null;
          return id ? Number(id) : (el?.tagName.toLowerCase() ?? '') + '.' + (el?.className ?? '');
        },
        [row, control, idAttribute],
      );
    /** @param {number | string} at @param {string} after */
    return async (at, after) => {
      const on = (/** @type {number | string} */ f) => (typeof at === 'number' ? f === at : String(f).startsWith(at));
      const f = await settled(focusedOn, on);
      assert.ok(on(f), `${after}: the focus is on ${f}, not ${at}`);
    };
  };

  // A row's menu and edit form go as their action runs; the focus stays on
  // the row, or on the row that takes its place.
  it("keeps the focus on Tareas' row worked on, or on the next row, or the one before when none follows", async () => {
    for (const h of await rows('list_horarios')) await call('delete_horario', { id: h.id });
    for (const t of await rows('list_tasks')) await call('delete_task', { id: t.id });
    for (const text of ['comprar pan', 'llamar a Luis', 'regar el balcón']) await addTask(text);
    const page = await openPage('/bandeja');
    try {
      const row = (/** @type {number} */ id) => `li.task[data-task="${id}"]`;
      await countOnce(page.locator('li.task'), 3);
      const order = await page.locator('li.task').evaluateAll((els) => els.map((el) => Number(el.dataset.task)));
      const [first, middle, last] = order;
      const focusIs = focusOn(page, { row: 'li.task', control: '.task-btn', idAttribute: 'data-task' });
      /** @param {number} id @param {string} action */
      const fromMenu = async (id, action) => {
        await page.locator(`${row(id)} .task-btn`).focus();
        await page.keyboard.press('Enter');
        await page.locator(`li.menu[data-menu="${id}"] [data-action="${action}"]`).focus();
        await page.keyboard.press('Enter');
      };
      /** @param {number} id */
      const remove = async (id) => {
        await fromMenu(id, 'delete');
        await page.locator(`li.menu[data-menu="${id}"] [data-action="delete-yes"]`).focus();
        await page.keyboard.press('Enter');
        await page.locator(row(id)).waitFor({ state: 'detached' });
      };

      await fromMenu(middle, 'edit');
      const text = page.locator(`li.edit[data-edit="${middle}"] .edit-text`);
      await focusIs('textarea.edit-text', 'the edit form opens');
      await text.fill('llamar a Luis por la tarde');
      await page.locator(`li.edit[data-edit="${middle}"] button[type="submit"]`).focus();
      await page.keyboard.press('Enter');
      await page.locator(`${row(middle)} .task-text`, { hasText: 'llamar a Luis por la tarde' }).waitFor();
      await focusIs(middle, 'a saved edit');
      // Its Cancel button, as Escape does.
      await fromMenu(middle, 'edit');
      await page.locator(`li.edit[data-edit="${middle}"] .end button[type="button"]`).focus();
      await page.keyboard.press('Enter');
      await page.locator(`li.edit[data-edit="${middle}"]`).waitFor({ state: 'detached' });
      await focusIs(middle, 'a cancelled edit');

      await fromMenu(middle, 'done');
      await page.locator(row(middle)).waitFor({ state: 'detached' });
      await focusIs(last, 'a finished task');

      // A question's "No", as Escape does: back to the button that asked it.
      await fromMenu(last, 'delete');
      await page.locator(`li.menu[data-menu="${last}"] .confirm-del button:not(.yes)`).focus();
      await page.keyboard.press('Enter');
      await page.locator(`li.menu[data-menu="${last}"] .confirm-del`).waitFor({ state: 'detached' });
      await actionFocused(page, 'delete', 'a declined delete');
      await page.keyboard.press('Escape');
      await page.locator('[data-action="postpone-all"]').focus();
      await page.keyboard.press('Enter');
      await page.locator('.confirm button:not(.yes)').focus();
      await page.keyboard.press('Enter');
      await actionFocused(page, 'postpone-all', 'a declined postpone of every task');

      await remove(last);
      await focusIs(first, 'the last row deleted');

      // A row that moves to another list keeps it.
      await fromMenu(first, 'postpone');
      await page.locator(`[data-list="postponed"] ${row(first)}`).waitFor();
      await focusIs(first, 'a postponed task');

      // With no row left, the line that says so, which leads on to Crónica.
      await remove(first);
      await page.locator('p.empty').waitFor();
      await focusIs('p.empty', 'the only row deleted');
      await page.keyboard.press('Tab');
      await focusIs('a.', 'Tab from the empty list');
      assert.deepEqual(
        (await rows('list_tasks')).map((t) => [t.id, t.done]),
        [[middle, true]],
      );
    } finally {
      await page.close();
      for (const t of await rows('list_tasks')) await call('delete_task', { id: t.id });
    }
  });

  it("keeps the focus on Eventos' row worked on, or on the next row, or the one before when none follows", async () => {
    for (const r of await rows('list_routines')) await call('delete_routine', { id: r.id });
    for (const [nombre, hora] of [
      ['Regar las plantas', '08:00'],
      ['Pasear al perro', '12:00'],
      ['Leer un rato', '18:00'],
    ])
      await addDailyRoutine(nombre, hora);
    // An event of today that repeats every 3 days: attended, it moves on to this week's card.
    await call('add_routine', {
      nombre: 'Pastilla',
      hora: '21:00',
      dias: '1111111',
      avisoMinAntes: 0,
      fecha: dayFromToday(0),
      cadaMeses: 0,
      cadaDias: 3,
      soloHabiles: false,
      ambito: null,
    });
    const pill = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.nombre === 'Pastilla')).id;
    let page = await openPage('/rutinas');
    try {
      const row = (/** @type {number} */ id) => `li.row[data-routine="${id}"]`;
      const drawn = () => page.locator('li.row').evaluateAll((els) => els.map((el) => Number(el.dataset.routine)));
      const eventRow = { row: 'li.row', control: '.row-btn, [data-action="edit"]', idAttribute: 'data-routine' };
      // On the page open now.
      const focusIs = (/** @type {number | string} */ at, /** @type {string} */ after) =>
        focusOn(page, eventRow)(at, after);
      /** @param {number} id @param {string} action */
      const fromMenu = async (id, action) => {
        await page.locator(`${row(id)} .row-btn`).focus();
        await page.keyboard.press('Enter');
        await page.locator(`li.menu[data-menu="${id}"] [data-action="${action}"]`).focus();
        await page.keyboard.press('Enter');
      };
      /** @param {number} id */
      const remove = async (id) => {
        await fromMenu(id, 'delete');
        await page.locator('li.confirm [data-action="delete-yes"]').focus();
        await page.keyboard.press('Enter');
        await page.locator(row(id)).waitFor({ state: 'detached' });
      };
      await countOnce(page.locator('[data-card="hoy"] li.row'), 4);

      const middle = (await drawn())[1];
      await fromMenu(middle, 'edit');
      await page.locator(`li.edit[data-edit="${middle}"] input.grow`).fill('Pasear al perro grande');
      await page.locator(`li.edit[data-edit="${middle}"] button[type="submit"]`).focus();
      await page.keyboard.press('Enter');
      await page.locator(`${row(middle)} .name`, { hasText: 'Pasear al perro grande' }).waitFor();
      await focusIs(middle, 'a saved edit');
      // Its Cancel button, as Escape does.
      await fromMenu(middle, 'edit');
      await page.locator(`li.edit[data-edit="${middle}"] .end button[type="button"]`).focus();
      await page.keyboard.press('Enter');
      await page.locator(`li.edit[data-edit="${middle}"]`).waitFor({ state: 'detached' });
      await focusIs(middle, 'a cancelled edit');

      await fromMenu(pill, 'done');
      await page.locator(`[data-card="semana"] ${row(pill)}`).waitFor();
      await focusIs(pill, 'an attended event that moved on');

      // A routine attended is done for today, and leaves the screen.
      let before = await drawn();
      await fromMenu(before[0], 'done');
      await page.locator(row(before[0])).waitFor({ state: 'detached' });
      await focusIs(before[1], 'an attended routine');

      before = await drawn();
      assert.equal(before.length, 3);
      // A question's "No", as Escape does: back to the button that asked it.
      await fromMenu(before[1], 'delete');
      await page.locator('li.confirm button:not(.yes)').focus();
      await page.keyboard.press('Enter');
      await page.locator('li.confirm').waitFor({ state: 'detached' });
      await actionFocused(page, 'delete', 'a declined delete');
      await page.keyboard.press('Escape');
      await remove(before[1]);
      await focusIs(before[2], 'a middle row deleted');
      await shootBothSchemes(page, shotsDir, 'rutinas-foco-tras-borrar');
      await remove(before[2]);
      await focusIs(before[0], 'the last row deleted');

      // No row is drawn, though the routine done today is still there: the
      // screen's own item of the navigation row.
      await remove(before[0]);
      await focusIs('a.ni', 'the only row drawn deleted');
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-current')), 'page');

      // With no event left, the line that says so.
      for (const r of await rows('list_routines')) await call('delete_routine', { id: r.id });
      await addDailyRoutine('Estirar', '07:30');
      await page.close();
      page = await openPage('/rutinas');
      const only = (await drawn())[0];
      await remove(only);
      await page.locator('p.empty').waitFor();
      await focusIs('p.empty', 'the only event deleted');
      assert.deepEqual(await rows('list_routines'), []);
    } finally {
      await page.close();
      for (const r of await rows('list_routines')) await call('delete_routine', { id: r.id });
    }
  });

  it("opens an event's edit form with the focus in its name", async () => {
    await addDailyRoutine('Pasear al perro', '18:00');
    const routine = /** @type {Row} */ ((await rows('list_routines')).find((r) => r.nombre === 'Pasear al perro'));
    const page = await openPage('/rutinas');
    try {
      await page.locator(`li.row[data-routine="${routine.id}"] .row-btn`).focus();
      await page.keyboard.press('Enter');
      await page.locator(`li.menu[data-menu="${routine.id}"] [data-action="edit"]`).focus();
      await page.keyboard.press('Enter');
      const name = page.locator(`li.edit[data-edit="${routine.id}"] input.grow`);
      await name.waitFor();
      assert.equal(
        await settled(
          () => name.evaluate((el) => el === document.activeElement),
          (v) => v,
        ),
        true,
      );
      assert.equal(await name.inputValue(), 'Pasear al perro');
    } finally {
      await page.close();
      await call('delete_routine', { id: routine.id });
    }
  });

  it('Enter in any field of the event form saves the event', async () => {
    /** @type {[field: string, fill?: string][]} */
    const fields = [['.hora', '08:45'], ['.cada'], ['.fecha', dayFromToday(3)], ['input.count[aria-labelledby]', '15']];
    const page = await openPage('/rutinas');
    try {
      for (const [i, [field, fill]] of fields.entries()) {
        const name = `Cita ${i + 1}`;
        await compose(page, name);
        await page.locator('[data-form="event"]').waitFor();
        const input = page.locator(`[data-form="event"] ${field}`);
        if (fill) await input.fill(fill);
        else await input.focus();
        await input.press('Enter');
        await page.locator('[data-form="event"]').waitFor({ state: 'detached' });
        const stored = (await rows('list_routines')).filter((r) => r.nombre === name);
        assert.equal(stored.length, 1, `Enter in ${field} saved no event`);
        if (field === '.hora') assert.equal(stored[0].hora, '08:45');
        await call('delete_routine', { id: stored[0].id });
        await page.locator('.cap-input').press('Escape');
      }
    } finally {
      await page.close();
    }
  });
});
