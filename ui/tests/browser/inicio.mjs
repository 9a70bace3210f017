// Browser checks of Inicio and the focus session against the real native
// side, with the page's clock moved by Playwright: a mission chosen from the
// pick list, a round that survives a reload and records once with one
// notification, an early end's rounded minutes, and a routine attended from
// its card.
//
//   node tests/browser/inicio.mjs DEVHOST SCREENSHOT_DIR
//
// Keeps screenshots of Inicio (empty, with a mission, engine active, session
// running) in both schemes.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { checkAccessibility } from './a11y.mjs';
import { assertWarning, countOnce, openSession, settled, shownTexts } from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */
/** @typedef {{ name: string, args: unknown }} PluginCall */
/** @typedef {{ id: number, text: string }} Row */
/** @typedef {{ kind: string, text: string, minutes: number | null }} Item */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));
// What the page says in English while the default story is active.
const en = await shownTexts('en');

/** @type {import('./harness.mjs').Session} */
let session;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} name @param {Record<string, unknown>} [args] */
const call = (name, args = {}) => session.call(name, args);
/** @template T @param {string} name @returns {Promise<T[]>} */
const list = async (name) => /** @type {T[]} */ (await call(name));
/** @returns {Promise<Item[]>} */
const sessionsRecorded = async () =>
  (await list('list_activity')).filter((/** @type {Item} */ i) => i.kind === 'session');
/** @param {string} name @returns {Promise<PluginCall[]>} */
const pluginCalls = async (name) =>
  (await (await fetch(session.origin + '/__test/plugin-calls')).json()).filter(
    (/** @type {PluginCall} */ c) => c.name === name,
  );

/** @param {Date} [time] @param {'light' | 'dark'} [colorScheme] */
async function openInicio(time, colorScheme = 'light') {
  const page = await session.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.emulateMedia({ colorScheme });
  if (time) await page.clock.install({ time });
  await page.goto(session.origin + '/');
  await page.locator('main[data-screen="vuro"], section.session').first().waitFor();
  return page;
}

/**
 * @param {Page} page @param {string} name
 * @param {(scheme: 'light' | 'dark') => Promise<void>} [check] what to check in each scheme, as shot
 */
async function shots(page, name, check) {
  for (const scheme of /** @type {const} */ (['light', 'dark'])) {
    await page.emulateMedia({ colorScheme: scheme });
    // The page ground fades to the new scheme; shoot once it has arrived.
    await page.waitForFunction((dark) => {
      const [r, g, b] = (getComputedStyle(document.body).backgroundColor.match(/\d+/g) ?? []).map(Number);
      return document.body.getAnimations().length === 0 && r + g + b < 384 === dark;
    }, scheme === 'dark');
    await check?.(scheme);
    await page.screenshot({ path: join(shotsDir, `inicio-${name}-${scheme}.png`) });
  }
  await page.emulateMedia({ colorScheme: 'light' });
}

async function clearAll() {
  for (const t of await list('list_tasks')) await call('delete_task', { id: /** @type {Row} */ (t).id });
  for (const r of await list('list_routines')) await call('delete_routine', { id: /** @type {Row} */ (r).id });
  await call('set_setting', { key: 'sesion_vuro_activa', value: '' });
}

/** @param {string} text */
const addTask = async (text) => /** @type {Row} */ (await call('add_task', { text, ambito: null }));

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  session = await openSession(devhostPath);
  await call('set_setting', { key: 'tema_idioma', value: 'en' });
});

after(async () => {
  await session?.close();
  assert.deepEqual(pageErrors, []);
});

describe('Inicio', () => {
  it('makes a task from the pick list the mission and shows it on the card', async () => {
    await clearAll();
    let page = await openInicio();
    await page.locator('.vuro-pick .pick-sub').waitFor();
    await shots(page, 'empty');
    await page.close();
    await addTask('Escribir el informe');
    await addTask('Llamar a Ana');
    page = await openInicio(new Date());
    const row = page.locator('.vuro-pick li', { hasText: 'Llamar a Ana' });
    // The stars play their glow when it comes round (within a cycle of at
    // most 16 s), never an endless animation that would keep the page
    // drawing between glows.
    await row.waitFor();
    const starAnimations = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('.pick-star')].flatMap((e) =>
          e.getAnimations().map((a) => (a.effect?.getTiming().iterations === Infinity ? 'endless' : a.playState)),
        ),
      );
    assert.ok(!(await starAnimations()).includes('endless'));
    await page.keyboard.press('Shift');
    await page.clock.fastForward(16_000);
    assert.ok((await settled(starAnimations, (a) => a.includes('running'))).includes('running'));
    await row.locator('.pick-star').click();
    // The fine-tune window opens on the new mission. Insisting firmly, the
    // card says that the mission is not started yet, as a warning that reads
    // in either scheme.
    await page.locator('.tune[role="dialog"]').waitFor();
    await page.locator('.tune [data-insist="firme"]').click();
    await page.locator('.tune .tune-done').click();
    await page.locator('section.vuro', { hasText: 'Llamar a Ana' }).waitFor();
    assert.equal(/** @type {Row | null} */ (await call('get_vuro'))?.text, 'Llamar a Ana');
    assert.equal(await countOnce(page.locator('.vuro-pick'), 0), 0);
    const warning = page.locator('section.vuro .vuro-warn');
    await shots(page, 'mission', (scheme) => assertWarning(warning, scheme));
    await call('set_setting', { key: 'vuro_insist', value: '' });
    // A task started now collapses the mission card: no session from there.
    await page.locator('.engine .eng-toggle').click();
    await page.locator('.engine .chip', { hasText: '1h+' }).click();
    await page.locator('.engine .eng-btn.main').click();
    await page.locator('.engine[data-phase="suggested"] .eng-btn.main').click();
    await page.locator('.engine[data-phase="active"]').waitFor();
    await page.locator('section.vuro.collapsed').waitFor();
    assert.equal(await countOnce(page.locator('section.vuro [data-action="start"]'), 0), 0);
    await shots(page, 'engine-active');
    await page.locator('.engine .eng-btn:not(.main)').click(); // release
    await page.locator('.engine[data-phase="released"]').waitFor();
    await page.close();
  });

  it('keeps a screenshot of the pick list holding the engine under five tasks', async () => {
    await clearAll();
    for (const text of ['Regar las plantas', 'Pagar la luz', 'Llamar a Ana', 'Ordenar el escritorio', 'Leer el correo'])
      await addTask(text);
    const page = await openInicio();
    try {
      await page.locator('.vuro-pick .pick-motor .engine').waitFor();
      await shots(page, 'pick-motor');
    } finally {
      await page.close();
    }
  });

  it('shows why finishing or removing the mission was refused, and keeps it', async () => {
    await clearAll();
    const task = await addTask('Revisar el presupuesto');
    await call('set_vuro', { id: task.id });
    const page = await openInicio();
    const card = page.locator('section.vuro', { hasText: 'Revisar el presupuesto' });
    // The native side refuses these two commands; everything else is real.
    for (const [command, act] of /** @type {const} */ ([
      ['set_done', async () => card.locator('[data-action="finish"]').click()],
      [
        'clear_vuro',
        async () => {
          await card.locator('[data-action="remove"]').click();
          await card.locator('.btn.danger').click();
        },
      ],
    ])) {
      const refusal = `${command}: database is locked`;
      await page.route(`**/__invoke/${command}`, (route) =>
        route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ err: refusal }) }),
      );
      await act();
      await page.locator('main[data-screen="vuro"] .error[role="alert"]', { hasText: refusal }).waitFor();
      await card.waitFor();
      await page.unroute(`**/__invoke/${command}`);
    }
    const mission = /** @type {{ text: string } | null} */ (await call('get_vuro'));
    assert.equal(mission?.text, 'Revisar el presupuesto');
    await page.close();
  });

  it('attends a routine due now from its card, under a head naming the slot of now', async () => {
    await clearAll();
    const now = new Date();
    now.setHours(9, 55, 0, 0);
    await call('add_horario', {
      nombre: 'Trabajo',
      dias: JSON.stringify({ [now.getDay()]: { i: '09:00', f: '17:00' } }),
      color: '#3b82f6',
    });
    await call('add_routine', {
      nombre: 'Pastilla',
      hora: '10:00',
      dias: 'diario',
      avisoMinAntes: 10,
      fecha: '',
      cadaMeses: 0,
      cadaDias: 0,
      soloHabiles: false,
    });
    const page = await openInicio(now);
    try {
      await page.locator('.contexto .ctx-title', { hasText: 'Trabajo' }).waitFor();
      const card = page.locator('section.routine', { hasText: 'Pastilla' });
      await card.locator('.btn.main').click();
      await card.waitFor({ state: 'detached' });
      const [routine] = await list('list_routines');
      assert.ok(/** @type {{ last_done: string | null }} */ (routine).last_done, 'the routine is attended today');
      const events = (await list('list_activity')).filter((/** @type {Item} */ i) => i.kind === 'event');
      assert.equal(events.length, 1);
    } finally {
      await page.close();
      for (const h of await list('list_horarios')) await call('delete_horario', { id: /** @type {Row} */ (h).id });
    }
  });
});

describe('focus session', () => {
  it('survives a reload mid-round and records one round with one notification', async () => {
    await clearAll();
    const task = await addTask('Preparar la charla');
    await call('set_vuro', { id: task.id });
    await fetch(session.origin + '/__test/plugin-answers', { method: 'POST', body: '{}' });
    const before = (await pluginCalls('plugin:notification|notify')).length;
    const start = new Date();
    start.setHours(11, 0, 0, 0);
    let page = await openInicio(start);
    await page.locator('section.vuro [data-action="start"]').click();
    // The page's clock also runs on by itself, so a busy machine may show a
    // few seconds less than the whole minutes the test moves it on.
    await page.locator('section.session .ses-clock', { hasText: /15:00|14:5\d/ }).waitFor();
    await page.clock.runFor(6 * 60_000);
    await page.locator('section.session .ses-clock', { hasText: /9:00|8:5\d/ }).waitFor();
    await shots(page, 'session');
    const stored = JSON.parse(String(await call('get_setting', { key: 'sesion_vuro_activa' })));
    assert.equal(stored.taskId, task.id);
    await page.close();

    // The page comes back 2 minutes later: the round goes on where it was.
    page = await openInicio(new Date(start.getTime() + 8 * 60_000));
    await page.locator('section.session .ses-clock', { hasText: /7:00|6:5\d/ }).waitFor();
    await page.clock.runFor(7 * 60_000 + 2_000);
    await page.locator('section.session[data-state="finished"]').waitFor();
    await page.locator('.session', { hasText: '1' }).waitFor();
    const rounds = await sessionsRecorded();
    assert.deepEqual(
      rounds.map((r) => [r.text, r.minutes]),
      [['Preparar la charla', 15]],
    );
    const notes = (await pluginCalls('plugin:notification|notify')).slice(before);
    assert.deepEqual(
      notes.map((c) => c.args),
      [
        {
          options: {
            title: en.notif_tiempo_cumplido_titulo,
            body: en.notif_tiempo_cumplido_cuerpo.replace('{sesion}', String(en.sesion).toLowerCase()),
          },
        },
      ],
    );
    assert.equal(await call('get_setting', { key: 'sesion_vuro_activa' }), '');
    // Reloading now records nothing more.
    await page.close();
    page = await openInicio(new Date(start.getTime() + 20 * 60_000));
    await page.locator('section.vuro').waitFor();
    await page.waitForTimeout(500);
    assert.equal((await sessionsRecorded()).length, 1);
    await page.close();
  });

  it('starts a round typed with "!!!" on the task it names, not on the mission shown before', async () => {
    await clearAll();
    const before = await addTask('Revisar el contrato');
    await call('set_vuro', { id: before.id });
    const page = await openInicio();
    await page.locator('section.vuro', { hasText: 'Revisar el contrato' }).waitFor();
    const input = page.locator('.cap-input');
    await input.fill('!!! Preparar la demo');
    await input.press('Enter');
    await page.locator('section.session', { hasText: 'Preparar la demo' }).waitFor();
    // The line keeps the focus for the next capture; Escape lets go of it.
    await input.press('Escape');
    await page.locator('.cap-backdrop').waitFor({ state: 'detached' });
    const made = /** @type {Row} */ (
      (await list('list_tasks')).find((t) => /** @type {Row} */ (t).text === 'Preparar la demo')
    );
    assert.equal(JSON.parse(String(await call('get_setting', { key: 'sesion_vuro_activa' }))).taskId, made.id);
    await page.locator('section.session .ses-btn.main').click();
    await page.locator('section.session[data-state="finished"]').waitFor();
    // The round shows as finished before its record is written.
    const recorded = await settled(sessionsRecorded, (r) => r.length > 0);
    assert.deepEqual(
      recorded.map((r) => [r.text, r.minutes]),
      [['Preparar la demo', 1]],
    );
    await page.locator('section.session .ses-btn', { hasText: en.session_otra_cosa }).click();
    await page.locator('section.vuro', { hasText: 'Preparar la demo' }).waitFor();
    await page.close();
  });

  it('says a task typed during a round was noted in Tasks, readably in both schemes', async () => {
    await clearAll();
    const task = await addTask('Leer el informe');
    await call('set_vuro', { id: task.id });
    const page = await openInicio();
    try {
      await page.locator('section.vuro [data-action="start"]').click();
      await page.locator('section.session[data-state="running"]').waitFor();
      for (const scheme of /** @type {const} */ (['light', 'dark'])) {
        await page.emulateMedia({ colorScheme: scheme });
        const input = page.locator('.cap-input');
        await input.fill(`Comprar pan (${scheme})`);
        await input.press('Enter');
        // The line shows for a moment: only the capture bar is checked.
        await page.locator('.cap-noted').waitFor();
        await checkAccessibility(page, `inicio-noted-${scheme}`, '.composer');
        await page.locator('.cap-noted').waitFor({ state: 'detached' });
      }
    } finally {
      await page.close();
    }
  });

  it('records the rounded minutes when a round ends early', async () => {
    await clearAll();
    const task = await addTask('Ordenar el correo');
    await call('set_vuro', { id: task.id });
    const start = new Date();
    start.setHours(15, 0, 0, 0);
    const page = await openInicio(start);
    await page.locator('section.vuro [data-action="start"]').click();
    await page.locator('section.session .ses-clock', { hasText: /15:00|14:5\d/ }).waitFor();
    await page.clock.runFor(7 * 60_000 + 40_000);
    await page.locator('section.session .ses-btn.main').click();
    await page.locator('section.session[data-state="finished"]').waitFor();
    const ordered = async () => (await sessionsRecorded()).filter((r) => r.text === 'Ordenar el correo');
    const rounds = await settled(ordered, (r) => r.length > 0);
    assert.deepEqual(
      rounds.map((r) => r.minutes),
      [8],
    );
    await page.locator('section.session .ses-btn', { hasText: en.session_otra_cosa }).click();
    await page.locator('section.vuro').waitFor();
    await page.close();
  });

  it('counts every round of the day on the round-end line', async () => {
    await clearAll();
    const task = await addTask('Escribir el resumen');
    await call('set_vuro', { id: task.id });
    const page = await openInicio();
    try {
      await page.locator('section.vuro [data-action="start"]').click();
      for (const n of [1, 2]) {
        await page.locator('section.session[data-state="running"]').waitFor();
        await page.locator('section.session .ses-btn.main').click();
        await page.locator('section.session[data-state="finished"]').waitFor();
        const line = (n === 1 ? en.session_avanzaste_singular : en.session_avanzaste_plural)
          .replace('{fm}', en.vuro_min)
          .replace('{n}', String(n));
        await page.locator('section.session .ses-task', { hasText: line }).waitFor();
        if (n === 1) await page.locator('section.session .ses-btn', { hasText: en.session_otra_ronda }).click();
      }
      assert.equal((await sessionsRecorded()).filter((r) => r.text === 'Escribir el resumen').length, 2);
      await page.locator('section.session .ses-btn', { hasText: en.session_otra_cosa }).click();
      await page.locator('section.vuro').waitFor();
    } finally {
      await page.close();
    }
  });

  it('a "!!!" capture that opens the session lets go of the capture line', async () => {
    await clearAll();
    const page = await openInicio();
    try {
      const input = page.locator('.cap-input');
      await input.fill('!!! Llamar al banco');
      await input.press('Enter');
      await page.locator('section.session[data-state="running"]').waitFor();
      await page.locator('.cap-backdrop').waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('cap-input') ?? false), false);
      // The first click on the round already reaches it.
      await page.locator('section.session .ses-btn.main').click();
      await page.locator('section.session[data-state="finished"]').waitFor();
      await page.locator('section.session .ses-btn', { hasText: en.session_otra_cosa }).click();
    } finally {
      await page.close();
    }
  });
});

describe('start and keyboard', () => {
  it('shows its first screen in one piece, from one read of the task list', async () => {
    await clearAll();
    const task = await addTask('Preparar la charla');
    await call('set_vuro', { id: task.id });
    await addTask('Llamar a Ana');
    const page = await session.context.newPage();
    try {
      /** @type {string[]} */
      const reads = [];
      page.on('request', (r) => r.url().endsWith('/__invoke/list_tasks') && reads.push(r.url()));
      await page.addInitScript(() => {
        const w = /** @type {Window & { shifts?: number }} */ (window);
        w.shifts = 0;
        new PerformanceObserver((list) => {
          for (const e of /** @type {any[]} */ (list.getEntries()))
            if (!e.hadRecentInput) w.shifts = (w.shifts ?? 0) + e.value;
        }).observe({ type: 'layout-shift', buffered: true });
      });
      await page.goto(session.origin + '/');
      await page.locator('section.vuro', { hasText: 'Preparar la charla' }).waitFor();
      await page.locator('.viaje-card').waitFor();
      await page.waitForFunction(() => performance.now() > 3000);
      const shifts = await page.evaluate(() => /** @type {Window & { shifts?: number }} */ (window).shifts ?? 0);
      assert.ok(shifts <= 0.05, `the first 3 s moved what was on screen by ${shifts}`);
      assert.equal(reads.length, 1, `${reads.length} reads of the task list`);
    } finally {
      await page.close();
    }
  });

  it('reads each setting, the schedules and the gamification state once at start', async () => {
    await clearAll();
    const task = await addTask('Preparar la charla');
    await call('set_vuro', { id: task.id });
    const page = await session.context.newPage();
    try {
      /** @type {string[]} */
      const asked = [];
      page.on('request', (r) => {
        const name = /^\/__invoke\/([^/]+)$/.exec(new URL(r.url()).pathname)?.[1];
        if (name) asked.push(name === 'get_setting' ? `get_setting ${r.postDataJSON().key}` : name);
      });
      // Early in a minute, so that no new minute reads its settings again meanwhile.
      await page.clock.install({ time: new Date(Math.floor(Date.now() / 60_000) * 60_000 + 1_000) });
      await page.goto(session.origin + '/');
      await page.locator('section.vuro', { hasText: 'Preparar la charla' }).waitFor();
      await page.locator('.viaje-card').waitFor();
      await page.waitForLoadState('networkidle');
      /** @type {Record<string, number>} */
      const counts = {};
      for (const name of asked) counts[name] = (counts[name] ?? 0) + 1;
      const twice = Object.entries(counts).filter(
        ([name, n]) =>
          n > 1 && (name.startsWith('get_setting') || ['list_horarios', 'get_gamification'].includes(name)),
      );
      assert.deepEqual(twice, []);
      assert.equal(counts.list_horarios, 1);
      assert.equal(counts.get_gamification, 1);
    } finally {
      await page.close();
    }
  });

  it("reaches the mission's start by Tab, and Escape takes back the removal question and the fine-tune", async () => {
    await clearAll();
    const task = await addTask('Revisar la charla');
    await call('set_vuro', { id: task.id });
    const page = await openInicio();
    const card = page.locator('section.vuro');
    const focusedAction = () => page.evaluate(() => document.activeElement?.getAttribute('data-action') ?? null);
    try {
      await card.locator('[data-action="start"]').waitFor();
      /** @type {(string | null)[]} */
      const stops = [];
      // The navigation row, the day's mood, the journey card, the fine-tune link.
      for (let i = 0; i < 12 && !stops.includes('start'); i++) {
        await page.keyboard.press('Tab');
        stops.push(await focusedAction());
      }
      assert.ok(stops.includes('start'), `twelve Tab presses reached ${JSON.stringify(stops)}`);

      await card.locator('[data-action="remove"]').click();
      await card.locator('.btn.danger').waitFor();
      await page.keyboard.press('Escape');
      await card.locator('.btn.danger').waitFor({ state: 'detached' });
      assert.equal(await settled(focusedAction, (a) => a === 'remove'), 'remove');

      await card.locator('.vuro-link').click();
      await page.locator('.tune[role="dialog"]').waitFor();
      await page.keyboard.press('Escape');
      await page.locator('.tune[role="dialog"]').waitFor({ state: 'detached' });
      assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('vuro-link')), true);
      assert.equal(/** @type {Row | null} */ (await call('get_vuro'))?.text, 'Revisar la charla');
    } finally {
      await page.close();
    }
  });

  it("shows the first step's example whole in the fine-tune window, in every width and language", async () => {
    await clearAll();
    const task = await addTask('Preparar la charla');
    await call('set_vuro', { id: task.id });
    /** @type {string[]} */
    const cut = [];
    try {
      for (const lang of ['es', 'de', 'fr', 'pt', 'en', 'ja', 'ko']) {
        await call('set_setting', { key: 'tema_idioma', value: lang });
        const page = await openInicio();
        try {
          for (const width of [600, 1000]) {
            await page.setViewportSize({ width, height: 760 });
            await page.locator('section.vuro .vuro-link').click();
            const field = page.locator('.tune #primer-paso');
            await field.waitFor();
            const whole = await field.evaluate((el) => {
              const f = /** @type {HTMLInputElement | HTMLTextAreaElement} */ (el);
              // Chromium counts a field's placeholder in what it holds.
              if (f instanceof HTMLTextAreaElement) return f.scrollHeight <= f.clientHeight;
              const style = getComputedStyle(f);
              const g = /** @type {CanvasRenderingContext2D} */ (document.createElement('canvas').getContext('2d'));
              g.font = `${style.fontSize} ${style.fontFamily}`;
              const room = f.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
              return g.measureText(f.placeholder).width <= room;
            });
            if (!whole) cut.push(`${lang} at ${width} px`);
            if (lang === 'es' && width === 1000) await shots(page, 'fine-tune');
            await page.keyboard.press('Escape');
            await page.locator('.tune[role="dialog"]').waitFor({ state: 'detached' });
          }
        } finally {
          await page.close();
        }
      }
    } finally {
      await call('set_setting', { key: 'tema_idioma', value: 'en' });
    }
    assert.deepEqual(cut, []);
  });
});

describe('the capture line', () => {
  // Its placeholder shows another hint every three minutes for a while; a
  // screen reader names the line the same all along.
  it('keeps one accessible name while its placeholder rotates', async () => {
    const page = await openInicio(new Date());
    try {
      const line = page.locator('.cap-input');
      const first = await line.getAttribute('placeholder');
      const named = page.getByRole('textbox', { name: en.cap_linea_aria, exact: true });
      assert.equal(await countOnce(named, 1), 1);
      await page.clock.runFor(180_000);
      await page.waitForFunction(
        (was) => document.querySelector('.cap-input')?.getAttribute('placeholder') !== was,
        first,
      );
      assert.equal(await countOnce(named, 1), 1);
    } finally {
      await page.close();
    }
  });
});

describe('two missions in a day', () => {
  /** @param {import('./harness.mjs').Session} on */
  async function checkBothMissions(on) {
    const page = await on.context.newPage();
    page.on('pageerror', (e) => pageErrors.push(e.message));
    try {
      await page.goto(on.origin + '/');
      await page.locator('.viaje-card [data-cuenta="hoy"]', { hasText: '★ 2' }).waitFor();
      await page.goto(on.origin + '/registro');
      /** @param {string} text */
      const stars = async (text) => {
        const meta = page.locator('li.entry[data-kind="task"]', { hasText: text }).locator('.meta');
        await meta.waitFor();
        return /\+(\d+) ⭐/.exec(String(await meta.textContent()))?.[1];
      };
      // The day's first mission earns 5, each later one 3, as their awards did.
      assert.deepEqual([await stars('Escribir el informe'), await stars('Preparar las diapositivas')], ['5', '3']);
    } finally {
      await page.close();
    }
  }

  it('keeps both missions in the diary and the journey card, here and on a device that merges them', async () => {
    await clearAll();
    const first = await addTask('Escribir el informe');
    await call('set_vuro', { id: first.id });
    const page = await openInicio();
    try {
      await page.locator('section.vuro [data-action="finish"]').click();
      await page.locator('.vuro-pick').waitFor();
      const input = page.locator('.cap-input');
      await input.fill('! Preparar las diapositivas');
      await input.press('Enter');
      await input.press('Escape');
      await page
        .locator('section.vuro', { hasText: 'Preparar las diapositivas' })
        .locator('[data-action="finish"]')
        .click();
      await page.locator('.vuro-pick').waitFor();
    } finally {
      await page.close();
    }
    await checkBothMissions(session);

    const other = await openSession(devhostPath);
    try {
      await other.call('set_setting', { key: 'tema_idioma', value: 'en' });
      const json = await call('export_data', { password: null });
      await other.call('import_data', { json, password: null, modo: 'fusionar' });
      await checkBothMissions(other);
    } finally {
      await other.close();
    }
  });
});
