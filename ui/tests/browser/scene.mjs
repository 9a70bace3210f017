// Browser checks of the story scene and of Crónica's story tabs against the
// real native side, with the journey's mountain-shaped test story (given a
// small scene of its own) imported as a story file: the scene's pieces
// follow the anchors reached and the scheme, a click on a flying event
// unlocks its achievement, the focus session shows the scene without
// events, and Crónica's level card, journey and achievements tabs and the
// diary's object marks show what the native side holds.
//
//   node tests/browser/scene.mjs DEVHOST SCREENSHOT_DIR
//
// Keeps screenshots of the scene at three stages of the journey and of both
// Crónica story tabs, in both schemes.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { countOnce, eventually, openSession, settled, shootBothSchemes, texts } from './harness.mjs';
import { CLICK_LOGRO, sceneStorySource } from './scene-story.mjs';

/** @typedef {import('playwright-core').Page} Page */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));
const en = texts('en');
const STORY_ID = 'montana';

/** @type {import('./harness.mjs').Session} */
let session;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} name @param {Record<string, unknown>} [args] */
const call = (name, args = {}) => session.call(name, args);
const gamification = async () =>
  /** @type {{ level: number, xp: number, logros: string[] }} */ (await call('get_gamification'));

/** @param {string} path @param {{ scheme?: 'light' | 'dark', clock?: boolean }} [options] */
async function openPage(path, { scheme = 'light', clock = false } = {}) {
  const page = await session.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
  await page.emulateMedia({ colorScheme: scheme });
  if (clock) await page.clock.install();
  await page.goto(session.origin + path);
  await page.locator('main[data-screen]').waitFor();
  return page;
}

// The scene's pieces and characters drawn now, by id.
/** @param {Page} page */
const drawn = (page) =>
  page.evaluate(() => ({
    pieces: [...document.querySelectorAll('.escena [data-pieza]')].map((e) => e.getAttribute('data-pieza')).sort(),
    characters: [...document.querySelectorAll('.escena image[data-personaje][style*="visibility: visible"]')].map((e) =>
      e.getAttribute('href'),
    ),
    scrolling: [...document.querySelectorAll('.escena .mueve')].map((e) => getComputedStyle(e).animationName),
    // Whether every band reaches both edges of the window, painted.
    bandsSpan: [...document.querySelectorAll('.escena canvas.banda')].every((e) => {
      const box = e.getBoundingClientRect();
      return (
        box.left <= 0 &&
        box.right >= document.documentElement.clientWidth &&
        /** @type {HTMLCanvasElement} */ (e).width > 0
      );
    }),
  }));

// Waits until the scene is shown with the story's journey loaded (its first
// anchor's prop is there), and answers what it draws.
/** @param {Page} page @param {string} piece */
async function sceneWith(page, piece) {
  await page.locator(`.escena.visible [data-pieza="${piece}"]`).first().waitFor();
  return drawn(page);
}

/** @param {Page} page @param {string} name */
const shots = (page, name) => shootBothSchemes(page, shotsDir, name);

// Moves the page's clock on in steps, with a key press before each: a
// minute without input would pause the scene with the page's other animations.
/** @param {Page} page @param {number} ms */
async function idleFor(page, ms) {
  for (let left = ms; left > 0; left -= 30_000) {
    await page.keyboard.press('Shift');
    await page.clock.fastForward(Math.min(30_000, left));
  }
}

/** @param {number} pasos */
const setSteps = (pasos) => call('set_setting', { key: 'viaje_pasos_' + STORY_ID, value: String(pasos) });

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  session = await openSession(devhostPath);
  await call('set_setting', { key: 'tema_idioma', value: 'en' });
  const source = await sceneStorySource();
  await call('set_setting', { key: 'temas_externos', value: JSON.stringify([JSON.stringify(source)]) });
  await setSteps(0);
});

after(async () => {
  await session?.close();
  assert.deepEqual(pageErrors, []);
});

describe('the story scene on Inicio', () => {
  it('draws the pieces of the anchors reached, and its night ones in the dark scheme', async () => {
    // At the trailhead: the first anchor's prop, the hills standing, the hiker idle.
    let page = await openPage('/');
    let d = await sceneWith(page, 'ancla_1');
    assert.deepEqual(d.pieces, ['ancla_1', 'colinas_quietas']);
    assert.equal(d.characters.length, 1);
    await shots(page, 'escena-1-inicio');

    await page.emulateMedia({ colorScheme: 'dark' });
    await page.locator('.escena [data-pieza="luna"]').waitFor();
    d = await drawn(page);
    assert.deepEqual(d.pieces, ['ancla_1', 'colinas_noche', 'luna']);
    await page.close();

    // Between anchors: the hills scroll by the page's animation engine and the hiker walks.
    await setSteps(20);
    page = await openPage('/');
    d = await sceneWith(page, 'colinas');
    assert.deepEqual(d.pieces, ['ancla_1', 'colinas']);
    assert.equal(d.scrolling.length, 1);
    assert.match(d.scrolling[0], /^escena-scroll-\d+$/);
    // The band meets itself across the whole window, wider than the drawing.
    await eventually(async () => (await drawn(page)).bandsSpan);
    // Two images take turns on the frame clock.
    const first = d.characters[0];
    await eventually(async () => (await drawn(page)).characters[0] !== first);
    await shots(page, 'escena-2-camino');
    await page.close();

    // Further on, the later anchors' props have joined.
    await setSteps(300);
    page = await openPage('/');
    d = await sceneWith(page, 'ancla_3');
    assert.ok(
      ['ancla_1', 'ancla_2', 'ancla_3'].every((p) => d.pieces.includes(p)),
      d.pieces.join(),
    );
    await shots(page, 'escena-3-lejos');
    await page.close();
  });

  it('lets a flying event be clicked, which unlocks its achievement', async () => {
    assert.ok(!(await gamification()).logros.includes(CLICK_LOGRO));
    const page = await openPage('/', { clock: true });
    await page.locator('.escena.visible').waitFor();
    // The first event is drawn 30 to 90 s after the scene shows.
    const target = page.locator('.escena-toque button[aria-label="Zen Event"]');
    for (let s = 0; s < 95 && (await target.count()) === 0; s += 5) await idleFor(page, 5_000);
    await target.waitFor();
    assert.equal(await target.getAttribute('data-evento'), 'pajaro');
    // The bird flies on the page's animation engine, which the page's clock
    // does not hold: held still halfway across, it waits where it is drawn
    // for a click, however long the machine takes to get there.
    const drawnBird = page.locator('.escena .evento[data-evento="pajaro"]');
    await page.locator('.escena .evento, .escena-toque .evento').evaluateAll((flights) => {
      for (const a of flights.flatMap((e) => e.getAnimations())) {
        a.pause();
        a.currentTime = Number(a.effect?.getComputedTiming().duration) / 2;
      }
    });
    const box = await target.boundingBox();
    assert.deepEqual(box, await drawnBird.boundingBox(), 'the click target is not where the bird is drawn');
    const vw = page.viewportSize()?.width ?? 600;
    assert.ok(box && box.x > 0 && box.x + box.width < vw, JSON.stringify(box));
    // A real pointer click on the bird, over the page.
    await target.click();
    await eventually(async () => (await gamification()).logros.includes(CLICK_LOGRO));
    await page.close();
  });

  it('stops its clocks and shows its moving pictures still while the page is hidden, and takes its traces away when it goes', async () => {
    await setSteps(20);
    const page = await openPage('/');
    await sceneWith(page, 'colinas');
    const root = () =>
      page.evaluate(() => ({
        color: document.documentElement.style.getPropertyValue('--escena-composer-color'),
        keyframes: !!document.getElementById('escena-keyframes'),
      }));
    assert.deepEqual(await root(), { color: '#dbe4c6', keyframes: true });
    const prop = page.locator('.escena image[data-pieza="ancla_1"]');
    const swaying = /** @type {string} */ (await prop.getAttribute('href'));
    assert.match(decodeURIComponent(swaying), /<animateTransform/);
    // Hidden, the walking hiker's images stop taking turns.
    const still = await page.evaluate(async () => {
      const frame = () =>
        document.querySelector('.escena image[data-personaje][style*="visibility: visible"]')?.getAttribute('href');
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      await new Promise((r) => setTimeout(r, 50));
      const at = frame();
      await new Promise((r) => setTimeout(r, 1500));
      return at === frame();
    });
    assert.ok(still);
    // And a picture that moves inside itself shows a still copy of itself.
    await eventually(async () => (await prop.getAttribute('href')) !== swaying);
    const copy = decodeURIComponent(/** @type {string} */ (await prop.getAttribute('href')));
    assert.ok(copy.includes('<path d="M32 4 6 58h52z" fill="#2f9e44"></path>') && !copy.includes('animate'), copy);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await eventually(async () => (await prop.getAttribute('href')) === swaying);
    await page.locator('nav a[data-screen="tareas"]').click();
    await page.locator('main[data-screen="tareas"]').waitFor();
    assert.equal(await countOnce(page.locator('.escena'), 0), 0);
    assert.deepEqual(await root(), { color: '', keyframes: false });
    await page.close();
  });
});

describe('the scene with the animated background off', () => {
  it('keeps its events coming and its sun on the clock, its bands still', async () => {
    // The trail's sun on its arc from 06:00 to 18:00.
    const source = await sceneStorySource();
    const escena = /** @type {{ piezas: Array<Record<string, unknown>> }} */ (source.escena);
    escena.piezas.push({
      id: 'sol',
      arte: escena.piezas.find((p) => p.id === 'luna')?.arte,
      x: 500,
      y: 50,
      w: 60,
      h: 60,
      z: -4,
      celestial: { horaDesde: 6, horaHasta: 18 },
      ruta: [
        { x: -40, y: 170 },
        { x: 500, y: 45 },
        { x: 1040, y: 170 },
      ],
    });
    await call('set_setting', { key: 'temas_externos', value: JSON.stringify([JSON.stringify(source)]) });
    await call('set_setting', { key: 'fondo_animado', value: 'off' });
    await setSteps(20);
    const page = await session.context.newPage();
    page.on('pageerror', (e) => pageErrors.push(`/: ${e.message}`));
    try {
      await page.clock.install({ time: new Date(2026, 2, 2, 17, 57) });
      await page.goto(session.origin + '/');
      await page.locator('html.pausa-ambiente').waitFor();
      await page.locator('.escena.visible [data-pieza="sol"]').waitFor();
      const band = page.locator('.escena canvas.banda[data-pieza="colinas"]');
      assert.equal(
        await band.evaluate((e) => getComputedStyle(e).animationPlayState),
        'paused',
        'the bands rest under the pause',
      );
      // An event comes within 90 s, with no input at all.
      const target = page.locator('.escena-toque button[aria-label="Zen Event"]');
      for (let s = 0; s < 95 && (await target.count()) === 0; s += 5) await page.clock.fastForward(5_000);
      await target.waitFor();
      assert.equal(await target.getAttribute('data-evento'), 'pajaro');
      // Past 18:00 the sun has set.
      await page.clock.fastForward(300_000);
      await eventually(async () => (await page.locator('.escena [data-pieza="sol"]').count()) === 0);
    } finally {
      await page.close();
      await call('set_setting', { key: 'fondo_animado', value: 'on' });
      await call('set_setting', {
        key: 'temas_externos',
        value: JSON.stringify([JSON.stringify(await sceneStorySource())]),
      });
    }
  });
});

describe('the focus session', () => {
  it('shows the scene behind the session, still and without events', async () => {
    const { id } = /** @type {{ id: number }} */ (
      await call('add_task', { text: 'Write the trail report', ambito: null })
    );
    await call('set_vuro', { id });
    const page = await openPage('/', { clock: true });
    await page.locator('section.vuro [data-action="start"]').click();
    await page.locator('.session-page.con-escena').waitFor();
    await page.locator('.escena.enfoque.visible').waitFor();
    await idleFor(page, 120_000);
    assert.equal(await countOnce(page.locator('.evento'), 0), 0);
    assert.equal(await countOnce(page.locator('.escena.enfoque.quieta'), 1), 1);
    await page.screenshot({ path: join(shotsDir, 'escena-sesion-light.png') });
    await page.close();
  });
});

describe("Crónica's story tabs", () => {
  before(async () => {
    // Finished missions, awarded as the interface does: the native side
    // records a level milestone once a level is reached.
    for (let n = 0; n < 6 && (await gamification()).level < 2; n++) {
      const { id } = /** @type {{ id: number }} */ (
        await call('add_task', { text: `Summit push ${n + 1}`, ambito: null })
      );
      await call('set_vuro', { id });
      await call('set_done', { id, done: true });
      await call('award', { kind: 'mision', detail: null });
    }
    await call('unlock_logro', { id: 'misiones_10' });
    await setSteps(40);
  });

  it('shows the level card and the journey map of what the native side holds', async () => {
    const g = await gamification();
    const page = await openPage('/registro?tab=viaje');
    await page.locator(`.nivel-card[data-nivel="${g.level}"]`).waitFor();
    const xp = new RegExp(`${g.xp} XP`);
    assert.match(
      (await settled(
        () => page.locator('.nivel-card').textContent(),
        (t) => xp.test(t ?? ''),
      )) ?? '',
      xp,
    );
    const map = page.locator('section.viaje');
    await map.locator('[data-nodo]').first().waitFor();
    // A window 760 px high has room for three walked nodes, then the next one.
    const [walked, recorridos] = await settled(
      async () => [
        await map.locator('g.nodo[data-walked="true"]').count(),
        Number(await map.getAttribute('data-recorridos')),
      ],
      ([w, r]) => w === Math.min(3, r),
    );
    assert.equal(walked, Math.min(3, recorridos));
    assert.equal(await countOnce(map.locator('g.nodo[data-walked="false"]'), 1), 1);
    assert.equal(await countOnce(map.locator('[data-caminante]'), 1), 1);
    // Selecting a walked node opens its note; again closes it.
    const node = map.locator('g.nodo[data-walked="true"]').last().locator('circle, image').last();
    await node.click();
    await map.locator('.nota').waitFor();
    await node.click();
    assert.equal(await countOnce(map.locator('.nota'), 0), 0);
    await shots(page, 'cronica-viaje');
    await page.close();
  });

  it('shows the achievements held and the earned items, and marks the diary entry that earned an item', async () => {
    const g = await gamification();
    const page = await openPage('/registro?tab=logros');
    // The grid is drawn once the state is in and drawn again once the story's
    // own achievements are: the clicked bird is there once both are.
    const held = await settled(
      () =>
        page
          .locator('.celda[data-logro][data-held="true"]')
          .evaluateAll((cells) => cells.map((c) => c.getAttribute('data-logro'))),
      (ids) => ids.includes(CLICK_LOGRO),
    );
    assert.ok(held.length > 0);
    assert.ok(
      held.every((id) => g.logros.includes(/** @type {string} */ (id))),
      held.join(),
    );
    // The clicked bird is held and shows among the found ones at the end.
    assert.ok(held.includes(CLICK_LOGRO));
    // Level 2 has earned the compass: it shows named, followed by the next item to earn.
    // The earned items come with the gamification state, which may land after the first cells.
    await page.locator('.objetos .celda.ganado[data-objeto="compass"]').waitFor();
    assert.equal(await countOnce(page.locator('.objetos .celda.ganado[data-objeto="compass"]'), 1), 1);
    assert.equal(await countOnce(page.locator('.objetos .celda:not(.ganado)'), 1), 1);
    await shots(page, 'cronica-logros');

    const hitos = /** @type {Array<{ kind: string, ref: string }>} */ (await call('list_hitos'));
    assert.ok(hitos.some((h) => h.kind === 'nivel' && h.ref === '2'));
    await page.locator(`button.rtab[data-tab="diario"]`).click();
    const mark = page.locator('.entry .mark', { hasText: '🧭' });
    await mark.waitFor();
    assert.equal(await mark.getAttribute('title'), en.aqui_ganaste_fmt.replace('{nombre}', 'Compass'));
    await page.close();
  });
});
