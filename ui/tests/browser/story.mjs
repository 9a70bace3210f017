// Browser checks of the story engine and the gamification store against the
// real native side: a story file added through the Ajustes story list, a
// refused one, its removal, and an award with an achievement at its threshold.
//
//   node tests/browser/story.mjs DEVHOST SCREENSHOT_DIR
//
// Keeps screenshots of the story list and of a story applied, in both schemes.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { countOnce, DEFAULT_STORY, eventually, openSession, shownTexts, texts } from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));

/** @type {import('./harness.mjs').Session | undefined} */
let session;
/** @type {string[]} */
const pageErrors = [];
/** @type {string[]} */
const outsideRequests = [];
const en = texts('en');
// What the page says while the default story is active.
const trail = await shownTexts('en');

/** @param {string} name @param {Record<string, unknown>} [args] */
const call = (name, args = {}) => /** @type {import('./harness.mjs').Session} */ (session).call(name, args);
/** @param {string} key */
const setting = (key) => call('get_setting', { key });

// A story with light and dark colours, a name holding markup (shown as text)
// and a style value that would load a web address (never applied).
const STORY = {
  formato: 1,
  id: 'bosque_prueba',
  colores: { acento: '#8a3ffc', acentoText: '#ffffff' },
  css: {
    suave: '#f3ecff',
    'fondo-app': '#faf7ff',
    borde: '#d9c7ff',
    fondo: 'url(https://example.com/track.png)',
  },
  cssDark: { suave: '#221a33', 'fondo-app': '#15111f', borde: '#3d2f5c' },
  variables: [{ id: 'farol', opciones: [{ id: 'ambar' }, { id: 'azul' }] }],
  textos: {
    en: {
      nombre: 'Forest <b>test</b>',
      vocabulario: { vuro: 'Trail' },
      variables: {
        farol: { nombre: 'Lantern', desc: 'The light you carry.', opciones: { ambar: 'Amber', azul: 'Blue' } },
      },
    },
    es: { nombre: 'Bosque <b>prueba</b>' },
  },
};

/** @param {string} path @param {'light' | 'dark'} [colorScheme] */
async function openPage(path, colorScheme = 'light') {
  const page = await /** @type {import('./harness.mjs').Session} */ (session).context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`${path}: ${e.message}`));
  page.on('request', (r) => {
    if (!r.url().startsWith(/** @type {import('./harness.mjs').Session} */ (session).origin))
      outsideRequests.push(r.url());
  });
  await page.emulateMedia({ colorScheme });
  await page.goto(/** @type {import('./harness.mjs').Session} */ (session).origin + path);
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

// The accent as the frame gives it for text and for grounds, and their values
// under the default story, read before a story from a file is added.
const ACCENT_FORMS = ['--tema-acento-legible', '--tema-acento-fondo'];
/** @type {Map<string, string>} */
const defaultAccentForms = new Map();

/** @param {Page} page @param {string} name @param {unknown} json */
async function chooseFile(page, name, json) {
  const text = typeof json === 'string' ? json : JSON.stringify(json);
  await page
    .locator('[data-section="tema"] input[type="file"]')
    .setInputFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
}

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  session = await openSession(devhostPath);
  await call('set_setting', { key: 'tema_idioma', value: 'en' });
});

after(async () => {
  await session?.close();
  assert.deepEqual(pageErrors, []);
});

describe('a story from a file', () => {
  it('is refused with the checker\u2019s message when it is not a valid story, and nothing is stored', async () => {
    const page = await openPage('/ajustes');
    await chooseFile(page, 'roto.json', { ...STORY, colores: { acento: 'purple' } });
    await page.locator('.tema-msg.failed', { hasText: 'El tema no define colores.acento (#rrggbb).' }).waitFor();
    await chooseFile(page, 'texto.json', 'not json at all');
    await page.locator('.tema-msg.failed', { hasText: 'El archivo no es un JSON válido.' }).waitFor();
    assert.equal(await setting('temas_externos'), null);
    assert.equal(await setting('tema'), null);
    await page.close();
  });

  it('becomes the active story with its colours, and stays so after a reload', async () => {
    const page = await openPage('/ajustes');
    const before = await rootProperty(page, '--tema-acento');
    for (const name of ACCENT_FORMS) defaultAccentForms.set(name, await rootProperty(page, name));
    await chooseFile(page, 'bosque.json', STORY);
    await page
      .locator('.tema-msg', { hasText: en.tema_instalado_fmt.replace('{nombre}', 'Forest <b>test</b>') })
      .waitFor();
    await propertyBecomes(page, '--tema-acento', '#8a3ffc');
    assert.notEqual(before, '#8a3ffc');
    const row = page.locator('.tema-row[data-tema="bosque_prueba"]');
    assert.equal(await row.locator('.tema-nombre').textContent(), 'Forest <b>test</b>');
    assert.equal(await countOnce(row.locator('.tema-item.on .tema-check'), 1), 1);
    assert.equal(await setting('tema'), 'bosque_prueba');
    assert.equal(await setting('tema_ultimo_valido'), 'bosque_prueba');
    assert.deepEqual(
      JSON.parse(String(await setting('temas_externos'))).map((/** @type {string} */ t) => JSON.parse(t).id),
      ['bosque_prueba'],
    );
    assert.deepEqual(JSON.parse(String(await setting('temas_visitados'))), ['bosque_prueba']);
    // The one value that would load from the web is not applied.
    assert.equal(await rootProperty(page, '--tema-fondo'), '');
    assert.equal(await rootProperty(page, '--tema-borde'), '#d9c7ff');
    // The story's variable: its first option until another is picked.
    const farol = page.locator('[data-section="variable"][data-variable="farol"]');
    assert.equal((await farol.locator('.s-title').textContent())?.trim(), 'Lantern');
    assert.equal((await farol.locator('.apariencia-item.on').textContent())?.trim(), 'Amber');
    await farol.locator('.apariencia-item', { hasText: 'Blue' }).click();
    await farol.locator('.apariencia-item.on', { hasText: 'Blue' }).waitFor();
    await eventually(async () => (await setting('tema_var_bosque_prueba_farol')) === 'azul');
    await page.screenshot({ path: join(shotsDir, 'ajustes-historia-light.png'), fullPage: true });

    await page.reload();
    await page.locator('main[data-screen]').waitFor();
    await propertyBecomes(page, '--tema-acento', '#8a3ffc');
    await page.locator('.tema-row[data-tema="bosque_prueba"] .tema-item.on').waitFor();
    await page.locator('[data-variable="farol"] .apariencia-item.on', { hasText: 'Blue' }).waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    await page.close();
  });

  it('shows its dark colours in the dark scheme and its words on the screens', async () => {
    const page = await openPage('/ajustes', 'dark');
    await page.locator('.tema-row[data-tema="bosque_prueba"] .tema-item.on').waitFor();
    await propertyBecomes(page, '--tema-borde', '#3d2f5c');
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains('oscuro')));
    await page.screenshot({ path: join(shotsDir, 'ajustes-historia-dark.png'), fullPage: true });
    for (const scheme of /** @type {const} */ (['light', 'dark'])) {
      const inicio = await openPage('/', scheme);
      await propertyBecomes(inicio, '--tema-acento', '#8a3ffc');
      await inicio.screenshot({ path: join(shotsDir, `historia-inicio-${scheme}.png`) });
      await inicio.close();
    }
    await page.close();
  });

  it('goes when removed, and the page looks as it did before', async () => {
    const page = await openPage('/ajustes');
    await page.locator('.tema-row[data-tema="bosque_prueba"] .tema-quitar').click();
    // The default story is back, so the message is in its words.
    await page
      .locator('.tema-msg', { hasText: trail.tema_quitado_fmt.replace('{nombre}', 'Forest <b>test</b>') })
      .waitFor();
    await propertyBecomes(page, '--tema-acento', '#2f9e44');
    // The accent's forms for text and for grounds follow the story shown.
    for (const [name, value] of defaultAccentForms) {
      assert.notEqual(value, '', name);
      assert.equal(await rootProperty(page, name), value, name);
    }
    assert.deepEqual(
      await page.locator('.tema-row').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-tema'))),
      ['jardin_zen', 'montana', 'quotes'],
    );
    await page.locator(`.tema-row[data-tema="${DEFAULT_STORY}"] .tema-item.on`).waitFor();
    assert.equal(await setting('temas_externos'), '[]');
    assert.equal(await setting('tema'), DEFAULT_STORY);
    await page.close();
    assert.deepEqual(outsideRequests, []);
  });
});

describe('a story from a file in the default story\u2019s place', () => {
  // Removed, it leaves no story shown until the next start (the built-in one
  // it replaced comes back then), and none of its colours either.
  it('takes its accent\u2019s forms for text and grounds with it when removed', async () => {
    const page = await openPage('/ajustes');
    await chooseFile(page, 'sustituto.json', { ...STORY, id: DEFAULT_STORY });
    await propertyBecomes(page, '--tema-acento', '#8a3ffc');
    /** @type {Map<string, string>} */
    const shown = new Map();
    for (const name of ACCENT_FORMS) shown.set(name, await rootProperty(page, name));
    await page.locator(`.tema-row[data-tema="${DEFAULT_STORY}"] .tema-quitar`).click();
    await page.waitForFunction(() => document.documentElement.style.getPropertyValue('--tema-acento') === '');
    await eventually(async () => (await setting('temas_externos')) === '[]');
    for (const [name, value] of shown) {
      assert.notEqual(value, '', name);
      assert.notEqual(await rootProperty(page, name), value, name);
    }
    await page.close();
  });
});

describe('awards', () => {
  it('awards a finished task and unlocks the story\u2019s first task at its threshold', async (t) => {
    // Inicio's engine card is where a task is finished; until it is on the
    // page there is nothing to press.
    const probe = await openPage('/');
    const hasEngine = (await probe.locator('.engine').count()) > 0;
    await probe.close();
    if (!hasEngine) {
      t.skip('Inicio has no engine card yet');
      return;
    }
    const page = await openPage('/ajustes');
    await chooseFile(page, 'bosque.json', STORY);
    await page.locator('.tema-row[data-tema="bosque_prueba"] .tema-item.on').waitFor();
    // The story's counters start from here.
    await eventually(async () => (await setting('contadores_base_bosque_prueba')) !== null);
    await page.close();
    const stepsBefore = Number(await setting('viaje_pasos_bosque_prueba'));
    const before = /** @type {{ xp: number, logros: string[] }} */ (await call('get_gamification'));
    assert.ok(!before.logros.includes('bosque_prueba__primera_tarea'));

    const { id } = /** @type {{ id: number }} */ (await call('add_task', { text: 'regar las plantas', ambito: null }));
    await call('set_priority', { id, value: true });
    await call('set_esfuerzo', { id, esfuerzo: 'media' });
    const inicio = await openPage('/');
    await inicio.locator('.engine[data-phase="idle"] .eng-btn.main').click();
    await inicio.locator('.engine[data-phase="suggested"] .eng-text', { hasText: 'regar las plantas' }).waitFor();
    await inicio.locator('.engine[data-phase="suggested"] .eng-btn.main').click();
    await inicio.locator('.engine[data-phase="active"] .eng-btn.main').click();
    await inicio.locator('.engine[data-phase="idle"]').waitFor();

    // A "media" task earns 2 points; the unlock 1 more.
    await eventually(async () => {
      const now = /** @type {{ xp: number, logros: string[] }} */ (await call('get_gamification'));
      return now.logros.includes('bosque_prueba__primera_tarea') && now.xp === before.xp + 3;
    });
    const held = /** @type {{ logros: string[] }} */ (await call('get_gamification')).logros.length;
    await propertyBecomes(inicio, '--logros', String(held));
    // The story's journey walks on by the experience won.
    assert.equal(await setting('viaje_pasos_bosque_prueba'), String(stepsBefore + 3));
    await inicio.close();
  });
});

describe('the story list', () => {
  it('takes one choice at a time: the other stories wait until it has finished', async () => {
    /** @param {string} id */
    const pack = (id) =>
      JSON.stringify({ formato: 1, id, colores: { acento: '#336699' }, textos: { en: { nombre: id } } });
    await call('set_setting', { key: 'temas_externos', value: JSON.stringify([pack('alba'), pack('brisa')]) });
    await call('set_setting', { key: 'temas_visitados', value: '[]' });
    const page = await openPage('/ajustes');
    /** @param {string} id */
    const item = (id) => page.locator(`.tema-row[data-tema="${id}"] .tema-item`);
    await item('brisa').waitFor();
    // Both clicks before any answer of the native side can arrive.
    const secondDisabled = await page.evaluate(async () => {
      const [a, b] = ['alba', 'brisa'].map(
        (id) => /** @type {HTMLButtonElement} */ (document.querySelector(`.tema-row[data-tema="${id}"] .tema-item`)),
      );
      a.click();
      await new Promise((done) => queueMicrotask(() => queueMicrotask(() => done(undefined))));
      const disabled = b.disabled;
      b.click();
      return disabled;
    });
    assert.equal(secondDisabled, true);
    await page.locator('.tema-row[data-tema="alba"] .tema-item.on').waitFor();
    await eventually(async () => (await setting('temas_visitados')) === '["alba"]');
    await item('brisa').click();
    await page.locator('.tema-row[data-tema="brisa"] .tema-item.on').waitFor();
    await eventually(async () => (await setting('temas_visitados')) === '["alba","brisa"]');
    assert.equal(await setting('tema'), 'brisa');
    await page.close();
    await call('set_setting', { key: 'temas_externos', value: '[]' });
    await call('set_setting', { key: 'tema', value: 'montana' });
  });
});
