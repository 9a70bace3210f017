// Browser checks of the journey against the real native side: the journey
// card on Inicio walking on as missions are finished, the reward toast of a
// level-up, the story's layers standing still while ambient animation is
// off, the schedule band's mask, and today's counts following a finish.
//
//   node tests/browser/journey.mjs DEVHOST SCREENSHOT_DIR
//
// Keeps screenshots of Inicio with the journey card and of the toast, in
// both schemes.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtureStorySource } from './fixture-story.mjs';
import {
  attributeOnce,
  countOnce,
  eventually,
  openSession,
  settled,
  shootBothSchemes,
  textOnce,
  texts,
} from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));
const en = texts('en');

// The story these checks walk. The journey's own fixture, shaped like the
// built-in mountain trail and under its id, is imported as a story file,
// with a look that animates (background, lantern) and a masked schedule
// band. Once the built-in trail is registered, set this to 'montana': then
// nothing is imported and the checks walk the built-in story.
const STORY = /** @type {'fixture' | 'montana'} */ ('fixture');
const STORY_ID = 'montana';

const SVG = (/** @type {string} */ body, size = 40) =>
  'data:image/svg+xml,' +
  encodeURIComponent(
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 10 10">${body}</svg>`,
  );
const LOOK = {
  fondo: `url("${SVG('<circle cx="5" cy="5" r=".4" fill="#999"/>', 56)}")`,
  fondo2: `url("${SVG('<circle cx="2" cy="8" r=".3" fill="#bbb"/>', 90)}")`,
  'llama-mask': `url("${SVG('<path d="M5 0 9 10H1z"/>')}")`,
  'llama-width': '40px',
  'llama-height': '60px',
  'llama-opacity': '0.8',
  'llama-idle': '#f59f00',
  'franja-mask': `url("${SVG('<path d="M0 0h10L0 10z"/>')}")`,
};

const COMPASS = 'Compass of the Ranger Who Walked Every Trail';

/** @type {import('./harness.mjs').Session} */
let session;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} name @param {Record<string, unknown>} [args] */
const call = (name, args = {}) => session.call(name, args);
/** @param {string} key */
const setting = (key) => call('get_setting', { key });

/**
 * @param {string} path
 * @param {{ scheme?: 'light' | 'dark', clock?: boolean, init?: () => void }} [options] init runs in every document the page loads, first
 */
async function openPage(path, { scheme = 'light', clock = false, init } = {}) {
  const page = await session.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
  await page.emulateMedia({ colorScheme: scheme });
  if (clock) await page.clock.install();
  if (init) await page.addInitScript(init);
  await page.goto(session.origin + path);
  await page.locator('main[data-screen]').waitFor();
  return page;
}

/** @param {Page} page @param {string} name */
const rootProperty = (page, name) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);

/** @param {Page} page @param {string} name @param {string} value */
const propertyBecomes = (page, name, value) =>
  page.waitForFunction(
    ([n, v]) => getComputedStyle(document.documentElement).getPropertyValue(n).trim() === v,
    [name, value],
  );

// The steps toward the next node as the card shows them ("n/m").
/** @param {Page} page @returns {Promise<[number, number]>} */
async function cardSteps(page) {
  const line = (await page.locator('.viaje-card .vc-sig').textContent()) ?? '';
  const found = line.match(/(\d+)\/(\d+)/);
  assert.ok(found, `no steps in "${line}"`);
  return [Number(found[1]), Number(found[2])];
}

/** @param {Page} page */
const cardNode = async (page) => (await page.locator('.viaje-card .vc-nombre').textContent())?.trim();

// Makes a new task the mission and finishes it from Inicio's mission card.
/** @param {Page} page @param {string} text */
async function finishMission(page, text) {
  const { id } = /** @type {{ id: number }} */ (await call('add_task', { text, ambito: null }));
  await call('set_vuro', { id });
  await page.reload();
  const card = page.locator('section.vuro', { hasText: text });
  await card.locator('[data-action="finish"]').click();
  await card.waitFor({ state: 'detached' });
}

// Polled from here rather than in the page, whose timers may stand still.
/** @param {Page} page @param {string} name */
const shots = (page, name) => shootBothSchemes(page, shotsDir, name);

// The test story stored as the one story file imported, changed by `change`.
/** @param {(source: Record<string, any>) => void} [change] */
async function importFixture(change) {
  const source = await fixtureStorySource((s) => {
    s.css = LOOK;
    s.cssDark = LOOK;
    // A name long enough to fill the toast of the level that earns it.
    s.textos.en.objetos.compass = COMPASS;
    change?.(s);
  });
  await call('set_setting', { key: 'temas_externos', value: JSON.stringify([JSON.stringify(source)]) });
}

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  session = await openSession(devhostPath);
  await call('set_setting', { key: 'tema_idioma', value: 'en' });
  // A fixed journey: with this seed the test story's first node costs 10
  // steps, more than the first two missions bring.
  await call('set_setting', { key: 'viaje_seed', value: '1' });
  if (STORY === 'fixture') await importFixture();
});

after(async () => {
  await session?.close();
  assert.deepEqual(pageErrors, []);
});

describe('the journey card', () => {
  it('shows where the journey stands, and walks on as missions are finished', async () => {
    const page = await openPage('/', { clock: true });
    const card = page.locator('.viaje-card');
    await card.waitFor();
    assert.equal(await attributeOnce(card, 'data-recorridos', '1'), '1');
    const start = await cardNode(page);
    const [n0, cost] = await cardSteps(page);
    assert.equal(n0, 0);
    // First start: the count is kept, and nothing glows.
    await eventually(async () => (await page.evaluate(() => localStorage.getItem('nuvel_viaje_visto'))) === '1');
    assert.equal(await countOnce(page.locator('.viaje-card.glow'), 0), 0);
    assert.equal(await rootProperty(page, '--viaje-paso-siguiente'), String(cost));

    // The first mission of the day and the story's first-mission achievement.
    await finishMission(page, 'Escribir el informe');
    await eventually(async () => (await cardSteps(page))[0] === 6);
    assert.equal(await cardNode(page), start);
    assert.equal(await rootProperty(page, '--viaje-paso-actual'), '6');
    assert.equal(await rootProperty(page, '--viaje-porcentaje'), String(Math.round((6 / cost) * 100)));
    await propertyBecomes(page, '--misiones-hoy', '1');

    // The second reaches level 2, and the object of the story's level 2. The
    // page (loaded anew for the mission) notes by its own clock when that
    // toast shows, so its time on screen is counted from then, however late
    // this side sees it.
    await page.addInitScript(() => {
      new MutationObserver((_, watch) => {
        if (!document.querySelector('.gam-toast .t-nivel')) return;
        Object.assign(window, { toastShownAt: Date.now() });
        watch.disconnect();
      }).observe(document, { childList: true, subtree: true });
    });
    await finishMission(page, 'Llamar a Ana');
    const toast = page.locator('[role="status"][aria-live="polite"] .gam-toast');
    await toast.locator('.t-nivel').waitFor();
    // The page's timers stand still from here, a moment after it showed by the
    // page's own clock; a call that lands once that moment has passed is made again.
    let pausedAt = 0;
    for (let tries = 1; ; tries++) {
      const at = (await page.evaluate(() => Date.now())) + 100;
      const paused = await page.clock.pauseAt(at).then(
        () => true,
        (e) => (tries < 5 && /to the past/.test(String(e)) ? false : Promise.reject(e)),
      );
      if (paused) {
        pausedAt = at;
        break;
      }
    }
    // The clock is the whole browser's: a check that fails here leaves it running for the next.
    try {
      const shownFor = pausedAt - (await page.evaluate(() => /** @type {any} */ (window).toastShownAt));
      assert.equal(await toast.locator('.t-xp').textContent(), '+3 ⭐');
      assert.equal(await toast.locator('.t-nivel').textContent(), en.toast_nivel.replace('{n}', '2'));
      const objeto = (await toast.locator('.t-objeto').textContent())?.trim() ?? '';
      assert.equal(objeto, '🧭 ' + en.toast_objeto_fmt.replace('{nombre}', COMPASS));
      // Centred in the window beside its scroll bar, with up to nine tenths of it for its line,
      // once its pop has settled: the pop's overshoot scales it past its box for a moment.
      await toast.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
      const [box, live] = await toast.evaluate((el) => [
        el.getBoundingClientRect().toJSON(),
        /** @type {HTMLElement} */ (el.parentElement).getBoundingClientRect().toJSON(),
      ]);
      const width = await page.evaluate(() => innerWidth);
      assert.ok(live.left === 0 && live.width > width - 20, JSON.stringify(live));
      assert.ok(box.width > live.width / 2 && box.width <= live.width * 0.9 + 0.5, `${box.width} of ${live.width}`);
      assert.ok(
        Math.abs(box.left + box.width / 2 - live.width / 2) <= 1,
        `${box.left} + ${box.width} of ${live.width}`,
      );
      assert.equal(await toast.evaluate((el) => getComputedStyle(el).pointerEvents), 'none');
      assert.equal(await page.locator('.gam-toast-live').evaluate((el) => getComputedStyle(el).pointerEvents), 'none');
      await shots(page, 'toast-nivel');
      // Objects keep it up for 4.2 s, longer than the 2.8 s of other toasts.
      assert.equal(await toast.getAttribute('data-ms'), '4200');
      await page.clock.runFor(Math.max(0, 4200 - shownFor - 300));
      assert.equal(await countOnce(toast, 1), 1);
      await page.clock.runFor(600);
      await toast.waitFor({ state: 'detached' });
    } finally {
      await page.clock.resume();
    }
    assert.equal(await cardNode(page), start);

    // The third walks the next node: another node, steps counted anew, a glow.
    await finishMission(page, 'Regar las plantas');
    await eventually(async () => (await cardNode(page)) !== start);
    assert.equal(await attributeOnce(card, 'data-recorridos', '2'), '2');
    const [n, m] = await cardSteps(page);
    assert.ok(n < m, `${n}/${m}`);
    assert.equal(await rootProperty(page, '--viaje-paso-actual'), String(n));
    assert.equal(await rootProperty(page, '--viaje-paso-siguiente'), String(m));
    // The story's objects of levels 1 and 2.
    const lista = await rootProperty(page, '--objetos-lista');
    assert.match(lista, /^"[a-z0-9_-]+(,[a-z0-9_-]+)*"$/);
    assert.equal(await rootProperty(page, '--objetos-obtenidos'), String(lista.split(',').length));
    if (STORY === 'fixture') assert.equal(lista, '"canteen,compass"');
    assert.equal(await page.evaluate(() => localStorage.getItem('nuvel_viaje_visto')), '2');
    await shots(page, 'inicio-viaje');
    await page.close();
  });

  it('glows once for nodes walked while Inicio was closed', async () => {
    await call('set_setting', { key: `viaje_pasos_${STORY_ID}`, value: '60' });
    // The glow is on for under two seconds, which a busy machine's look at
    // the page can miss: the page counts each time it comes on itself.
    const page = await openPage('/', {
      init: () => {
        const glows = { count: 0 };
        Object.assign(window, { glows });
        new MutationObserver((changes) => {
          for (const change of changes) {
            const card = /** @type {Element} */ (change.target);
            const was = (change.oldValue ?? '').split(' ').includes('glow');
            if (card.classList.contains('viaje-card') && card.classList.contains('glow') && !was) glows.count++;
          }
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'], attributeOldValue: true });
      },
    });
    const card = page.locator('.viaje-card');
    await eventually(async () => Number(await card.getAttribute('data-recorridos')) > 2);
    const glows = () =>
      page.evaluate(() => /** @type {{ glows: { count: number } }} */ (/** @type {unknown} */ (window)).glows.count);
    await eventually(async () => (await glows()) > 0);
    await page.locator('.viaje-card.glow').waitFor({ state: 'detached' });
    assert.equal(await glows(), 1);
    const walked = await card.getAttribute('data-recorridos');
    await page.reload();
    await page.locator(`.viaje-card[data-recorridos="${walked}"]`).waitFor();
    await page.waitForTimeout(500);
    assert.equal(await glows(), 0);
    await page.close();
  });

  it('asks for a path at a fork and walks the one chosen', async () => {
    // Level 5 since the story began at level 1, with steps to reach the fork.
    await call('set_setting', { key: 'gam_xp', value: '100' });
    await call('set_setting', { key: `nivel_base_${STORY_ID}`, value: '1' });
    await call('set_setting', { key: `viaje_pasos_${STORY_ID}`, value: '1000' });
    const page = await openPage('/');
    const chips = page.locator('.viaje-card .vc-chip');
    await chips.first().waitFor();
    assert.equal(await textOnce(page.locator('.viaje-card .vc-pregunta'), en.vm_que_camino), en.vm_que_camino);
    assert.equal(await countOnce(page.locator('.viaje-card .vc-sig'), 0), 0);
    const atFork = await page.locator('.viaje-card').getAttribute('data-recorridos');
    const first = chips.first();
    const camino = await first.getAttribute('data-camino');
    await first.click();
    await chips.first().waitFor({ state: 'detached' });
    await eventually(async () => (await page.locator('.viaje-card').getAttribute('data-recorridos')) !== atFork);
    const stored = JSON.parse(String(await setting(`viaje_caminos_${STORY_ID}`)));
    assert.equal(Object.values(stored)[0], camino);
    await page.close();
  });

  it('takes the only path of a fork at once', async (t) => {
    if (STORY !== 'fixture') return t.skip('the built-in story has no one-path fork');
    await importFixture((s) => {
      s.anclas[9].bifurca.pop();
      s.textos.en.anclas[9].bifurca.pop();
    });
    await call('set_setting', { key: `viaje_caminos_${STORY_ID}`, value: '{}' });
    const page = await openPage('/');
    await eventually(async () => (await setting(`viaje_caminos_${STORY_ID}`)) === '{"9":"creek"}');
    await page.locator('.viaje-card .vc-chip').waitFor({ state: 'detached' });
    await page.close();
    await importFixture();
  });
});

describe('a story that repeats its ids', () => {
  it('opens every screen and tab, and shows each repeated object, path and layer', async () => {
    const errorsBefore = pageErrors.length;
    await importFixture((s) => {
      s.objetos.push({ ...s.objetos[0] }, { ...s.objetos[1], icono: '🧲' });
      s.anclas[9].bifurca.push({ ...s.anclas[9].bifurca[0] });
      s.textos.en.anclas[9].bifurca.push({ ...s.textos.en.anclas[9].bifurca[0], nombre: 'Wade It Again' });
      s.clima.push({ ...s.clima[0] });
      s.logros.misiones_10 = {
        icon: '🏅',
        grupo: 'misiones',
        regla: { tipo: 'contador_historia', contador: 'c_mision', n: 10 },
      };
    });
    // At the fork, with the two repeated objects earned; the story's
    // baselines stored too, so that its first start keeps them.
    await call('set_setting', { key: 'gam_xp', value: '100' });
    await call('set_setting', { key: `nivel_base_${STORY_ID}`, value: '1' });
    await call('set_setting', { key: `logros_base_${STORY_ID}`, value: '[]' });
    await call('set_setting', { key: `viaje_pasos_${STORY_ID}`, value: '1000' });
    await call('set_setting', { key: `viaje_caminos_${STORY_ID}`, value: '{}' });

    const page = await openPage('/', { scheme: 'dark' });
    assert.equal(await countOnce(page.locator('.viaje-card .vc-chip'), 3), 3);
    // The night's star layer, given twice, is drawn twice.
    assert.equal(await countOnce(page.locator('.tema-capa-brillo[data-capa$=":estrellas_noche"]'), 2), 2);
    for (const [path, screen] of [
      ['/bandeja', 'tareas'],
      ['/rutinas', 'rutinas'],
    ]) {
      await page.goto(session.origin + path);
      await page.locator(`main[data-screen="${screen}"]`).waitFor();
    }
    await page.goto(session.origin + '/registro?tab=viaje');
    const chips = page.locator('section.viaje .camino');
    assert.deepEqual(
      await settled(
        () => chips.evaluateAll((cs) => cs.map((c) => c.getAttribute('data-camino'))),
        (ids) => ids.length === 3,
      ),
      ['creek', 'rocks', 'creek'],
    );
    await page.locator('button.zoom').click();
    await page.locator('section.viaje .lista .fila').first().waitFor();
    await page.locator('button[data-tab="logros"]').click();
    const objetos = page.locator('section.objetos .celda');
    const ids = await settled(
      () => objetos.evaluateAll((cs) => cs.map((c) => c.getAttribute('data-objeto'))),
      (found) => found.length > 0,
    );
    assert.equal(ids.filter((id) => id === 'canteen').length, 2, ids.join(' '));
    assert.equal(ids.filter((id) => id === 'compass').length, 2, ids.join(' '));
    // An achievement the story repeats from the shared list shows once.
    const logros = await page
      .locator('section.logros .celda')
      .evaluateAll((cs) => cs.map((c) => c.getAttribute('data-logro')));
    assert.ok(logros.length > 0);
    assert.equal(new Set(logros).size, logros.length, logros.join(' '));
    await page.locator('button[data-tab="diario"]').click();
    await page.locator('button[data-tab="diario"].on').waitFor();
    await page.goto(session.origin + '/ajustes');
    for (const tab of ['general', 'notificaciones', 'datos', 'avanzado']) {
      await page.locator(`button[data-tab="${tab}"]`).click();
      await page.locator(`button[data-tab="${tab}"][aria-selected="true"]`).waitFor();
    }
    await page.goto(session.origin + '/');
    await page.locator('.viaje-card').waitFor();
    assert.deepEqual(pageErrors.slice(errorsBefore), []);
    await page.close();
    await call('set_setting', { key: `viaje_pasos_${STORY_ID}`, value: '0' });
    await importFixture();
  });
});

describe("today's counts", () => {
  it('follow a task finished on Tareas without a reload', async () => {
    const { id } = /** @type {{ id: number }} */ (await call('add_task', { text: 'pagar la luz', ambito: null }));
    const page = await openPage('/bandeja');
    // The count is 0 until the page's first read of the list lands: wait for
    // the count the native side holds before finishing one more.
    const today = await page.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    const tasks = /** @type {{ done: boolean, es_vuro?: boolean, done_at?: string | null }[]} */ (
      await call('list_tasks')
    );
    const before = tasks.filter((t) => t.done && !t.es_vuro && t.done_at?.startsWith(today)).length;
    await propertyBecomes(page, '--tareas-hoy', String(before));
    await page.locator(`li.task[data-task="${id}"] .task-btn`).click();
    await page.locator(`li.menu[data-menu="${id}"] [data-action="done"]`).click();
    await propertyBecomes(page, '--tareas-hoy', String(before + 1));
    await page.close();
  });
});

describe('the story layers', () => {
  /** @param {Page} page */
  const layers = (page) =>
    page.evaluate(() => {
      const style = (/** @type {string} */ selector, /** @type {string | null} */ pseudo = null) => {
        const el = document.querySelector(selector);
        if (!el) return null;
        const s = getComputedStyle(el, pseudo);
        return `${s.animationName} ${s.animationPlayState}`;
      };
      return {
        paused: document.documentElement.classList.contains('pausa-ambiente'),
        fondo: style('.tema-fondo', '::before'),
        fondo2: style('.tema-fondo', '::after'),
        llama: style('.tema-llama'),
        capas: [...document.querySelectorAll('.tema-capa')].map((el) => {
          const s = getComputedStyle(el, '::before');
          return `${s.animationName === 'none' ? 'none' : 'moving'} ${s.animationPlayState}`;
        }),
      };
    });

  it('move while ambient animation is on, and stand still while fondo_animado is "off"', async () => {
    for (const [value, state] of /** @type {const} */ ([
      ['on', 'running'],
      ['off', 'paused'],
    ])) {
      await call('set_setting', { key: 'fondo_animado', value });
      const page = await openPage('/', { scheme: 'dark' });
      // In the dark, past the first anchor, the stars show.
      await page.locator('.tema-capa.tema-capa-atras.tema-capa-brillo').waitFor();
      await eventually(async () => (await layers(page)).paused === (value === 'off'));
      const seen = await layers(page);
      assert.deepEqual(
        { fondo: seen.fondo, fondo2: seen.fondo2, llama: seen.llama },
        { fondo: `twinkle ${state}`, fondo2: `twinkle ${state}`, llama: `flicker ${state}` },
        value,
      );
      assert.ok(seen.capas.length >= 1 && seen.capas.every((c) => c === `moving ${state}`), `${value}: ${seen.capas}`);
      await page.close();
    }
    await call('set_setting', { key: 'fondo_animado', value: 'on' });
  });

  it('shows at most one chance layer, decided once for the day', async () => {
    const page = await openPage('/');
    await eventually(async () => (await setting(`aparece_azar_fecha_clima_${STORY_ID}`)) !== null);
    const pick = await setting(`aparece_azar_id_clima_${STORY_ID}`);
    const chance = page.locator('.tema-capa[data-capa$=":lluvia"], .tema-capa[data-capa$=":niebla"]');
    // Both chance layers' other conditions hold by now: the pick shows, alone.
    if (pick) await page.locator(`.tema-capa[data-capa$=":${pick}"]`).waitFor();
    else await page.waitForTimeout(500);
    assert.equal(await countOnce(chance, pick ? 1 : 0), pick ? 1 : 0, `picked "${pick}"`);
    await page.reload();
    await page.locator('main[data-screen]').waitFor();
    await page.waitForTimeout(300);
    assert.equal(await setting(`aparece_azar_id_clima_${STORY_ID}`), pick);
    await page.close();
  });

  it('cut the schedule band to the story\u2019s mask', async () => {
    const page = await openPage('/');
    const band = page.locator('.franja-side');
    await eventually(async () => (await band.evaluate((el) => getComputedStyle(el).maskImage)).startsWith('url('));
    const mask = await band.evaluate((el) => {
      const s = getComputedStyle(el);
      return { size: s.maskSize, repeat: s.maskRepeat };
    });
    assert.deepEqual(mask, { size: 'contain', repeat: 'no-repeat' });
    await page.close();
  });
});
