// Browser checks of Ajustes' Datos tab against the real native side: export
// and import, the backup password in a real Secret Service, local backups and
// the shared folder. A second dev host with its own data folder stands for
// another device. Runs inside a throwaway keyring session
// (tests/sync/keyring_session.py), which the password commands need.
//
//   node tests/browser/datos.mjs DEVHOST SCREENSHOT_DIR
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { countOnce, openSession } from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */
/** @typedef {import('./harness.mjs').Session} Session */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));

/** @type {Session} */
let here;
/** @type {Session} */
let other;
/** @type {string} */
let folder;
/** @type {string[]} */
const pageErrors = [];

/** @param {Session} s @param {unknown} answers */
const setAnswers = async (s, answers) =>
  fetch(s.origin + '/__test/plugin-answers', { method: 'POST', body: JSON.stringify(answers) });

/** @param {Session} s @returns {Promise<{ name: string, args: any }[]>} */
const pluginCalls = async (s) => (await fetch(s.origin + '/__test/plugin-calls')).json();

/** @param {Session} s @returns {Promise<string[]>} */
const taskTexts = async (s) => /** @type {any[]} */ (await s.call('list_tasks', {})).map((t) => t.text);

/** @param {'light' | 'dark'} [colorScheme] @returns {Promise<Page>} */
async function openDatos(colorScheme = 'light') {
  const page = await here.context.newPage();
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.emulateMedia({ colorScheme });
  await page.goto(here.origin + '/ajustes');
  await page.locator('.atab[data-tab="datos"]').click();
  await page.locator('.datos-tab [data-section="cifrado"]').waitFor();
  return page;
}

// The story's scheme is taken when the page loads, so each scheme gets pages
// of its own: the checks run in light, and the last one goes through the
// states again in dark.
/** @param {Page} page @param {string} name @param {'light' | 'dark'} [scheme] */
async function shoot(page, name, scheme = 'light') {
  await page.screenshot({
    path: join(shotsDir, `datos-${name}-${scheme}.png`),
    fullPage: true,
    animations: 'disabled',
  });
}

/** @param {Page} page @param {string} name @param {string} text */
async function chooseImport(page, name, text) {
  await page
    .locator('[data-input="importar"]')
    .setInputFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
  await page.locator('[data-dialog="modo"]').waitFor();
}

const message = (/** @type {Page} */ page) => page.locator('[data-message="respaldo"]');

// The page's calls answer after it has moved on; wait a bounded while.
/** @param {() => boolean} check @param {string} what */
async function eventually(check, what) {
  for (let i = 0; i < 300 && !check(); i++) await new Promise((r) => setTimeout(r, 100));
  assert.ok(check(), `${what} within 30 s`);
}

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  [here, other] = await Promise.all([openSession(devhostPath), openSession(devhostPath)]);
  for (const s of [here, other]) await s.call('set_setting', { key: 'tema_idioma', value: 'en' });
  folder = mkdtempSync(join(tmpdir(), 'nuvel-shared-'));
});

after(async () => {
  await Promise.all([here?.close(), other?.close()]);
  if (folder) rmSync(folder, { recursive: true, force: true });
});

describe('Datos tab', () => {
  it('loads while another tab is shown, and keeps its state across tab switches', async () => {
    await here.call('guardar_password_backup', { password: 'de paso' });
    await setAnswers(here, {});
    const page = await here.context.newPage();
    page.on('pageerror', (e) => pageErrors.push(e.message));
    /** @type {{ name: string, args: any }[]} */
    const asked = [];
    page.on('request', (r) => {
      const name = /^\/__invoke\/([^/]+)$/.exec(new URL(r.url()).pathname)?.[1];
      if (name) asked.push({ name: decodeURIComponent(name), args: JSON.parse(r.postData() ?? '{}') });
    });
    // The export is held until released, so that it is still running while the tabs change.
    /** @type {() => void} */
    let release = () => {};
    const held = new Promise((r) => (release = () => r(undefined)));
    await page.route('**/__invoke/export_data', async (route) => {
      await held;
      await route.continue();
    });
    await page.emulateMedia({ colorScheme: 'light' });
    await page.goto(here.origin + '/ajustes');
    await page.locator('.atab[data-tab="general"][aria-selected="true"]').waitFor();

    // The automatic sync reads the password, the folder settings and WebDAV
    // too; these reads are the tab's alone.
    const own = {
      backups: () => asked.filter((c) => c.name === 'listar_respaldos_locales').length,
      server: () => asked.filter((c) => c.name === 'estado_servidor_local').length,
      lastSync: () => asked.filter((c) => c.name === 'get_setting' && c.args.key === 'sync_ultimo_resumen').length,
    };
    await eventually(() => Object.values(own).every((n) => n() > 0), 'the Datos loads with the General tab shown');
    assert.equal(await countOnce(page.locator('.datos-tab'), 0), 0);

    const away = async () => {
      await page.locator('.atab[data-tab="avanzado"]').click();
      await page.locator('.datos-tab').waitFor({ state: 'detached' });
      await page.locator('.atab[data-tab="datos"]').click();
      await page.locator('.datos-tab').waitFor();
    };
    await page.locator('.atab[data-tab="datos"]').click();
    await page.locator('[data-method="servidor-local"]').click();
    await page.locator('[data-action="exportar"]').click();
    await page.locator('[data-action="exportar"][aria-busy="true"]').waitFor();
    await chooseImport(page, 'otro.json', '{"sin":"abrir"}');
    await away();
    assert.equal(await page.locator('[data-method="servidor-local"]').getAttribute('aria-selected'), 'true');
    assert.ok(await page.locator('[data-action="exportar"][aria-busy="true"]').isDisabled());
    assert.equal(await countOnce(page.locator('[data-dialog="modo"]'), 1), 1);

    release();
    await message(page).filter({ hasText: 'Export cancelled.' }).waitFor();
    await page.locator('[data-action="olvidar"]').click();
    await page.locator('[data-action="crear-pw"]').click();
    await page.locator('[data-dialog="crear"] input').first().fill('a medias');
    await away();
    assert.equal(await page.locator('[data-dialog="crear"] input').first().inputValue(), 'a medias');
    await message(page).filter({ hasText: 'Export cancelled.' }).waitFor();
    assert.equal(await countOnce(page.locator('[data-dialog="modo"]'), 1), 1);
    await shoot(page, 'vuelta');
    // Read once for the visit, not again at each showing of the tab.
    assert.deepEqual([own.backups(), own.server(), own.lastSync()], [1, 1, 1]);
    assert.equal(asked.filter((c) => c.name === 'export_data').length, 1);
    await page.close();
  });

  it('exports a plain file that another data folder imports', async () => {
    await here.call('add_task', { text: 'Exportada' });
    await setAnswers(here, { 'plugin:dialog|save': { ok: '/elegido/copia.json' } });
    const page = await openDatos();
    await page.locator('[data-section="cifrado"] [data-action="crear-pw"]').waitFor();
    await shoot(page, 'inicial');
    await page.locator('[data-action="exportar"]').click();
    await message(page).filter({ hasText: 'Backup saved to the chosen file.' }).waitFor();

    const calls = await pluginCalls(here);
    const save = calls.find((c) => c.name === 'plugin:dialog|save');
    assert.match(save?.args.options.defaultPath, /^nuvel-backup-\d{8}\.json$/);
    assert.deepEqual(save?.args.options.filters, [{ name: 'JSON', extensions: ['json'] }]);
    const written = calls.find((c) => c.name === 'plugin:fs|write_text_file');
    assert.equal(written?.args.path, '/elegido/copia.json');
    const answer = /** @type {any} */ (
      await other.call('import_data', { json: written?.args.contents, password: null, modo: 'fusionar' })
    );
    assert.equal(answer.tareas, 1);
    assert.ok((await taskTexts(other)).includes('Exportada'));
    await page.close();
  });

  it('merges an imported file, shows what changed and what was left out, and the rows arrive', async () => {
    await other.call('add_task', { text: 'Del otro equipo' });
    const doc = JSON.parse(/** @type {string} */ (await other.call('export_data', { password: null })));
    // A row that its columns cannot hold, as an older or a careless writer leaves it.
    doc.tasks.push({ uuid: 'mal', text: 'Mal guardada', done: 'yes', updated_at: '2026-01-05 10:00:00' });
    const page = await openDatos();
    await chooseImport(page, 'otro.json', JSON.stringify(doc));
    // The choice below the import button comes into view with the focus on it.
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-modo') === 'fusionar');
    await page.waitForFunction(() => {
      const box = document.querySelector('[data-dialog="modo"]')?.getBoundingClientRect();
      return !!box && box.top >= 0 && box.bottom <= innerHeight;
    });
    await shoot(page, 'modo');
    await page.locator('[data-modo="fusionar"]').click();
    await message(page)
      .filter({
        hasText:
          /^Merged from your other device: 1 task\. 1 item couldn't be read and was left out; everything else came through\.$/,
      })
      .waitFor();
    await shoot(page, 'fusionado');
    const texts = await taskTexts(here);
    assert.ok(texts.includes('Del otro equipo'));
    assert.ok(!texts.includes('Mal guardada'));
    assert.equal(await countOnce(page.locator('[data-dialog="modo"]'), 0), 0);
    await page.locator('[data-line="ultimo-sync"]', { hasText: /^Last sync: .+ — 1 task/ }).waitFor();
    await page.close();
  });

  it('a sealed file the stored password does not open asks for its own, keeping the file', async () => {
    await here.call('guardar_password_backup', { password: 'otra clave' });
    await other.call('add_task', { text: 'Sellada' });
    const sealed = /** @type {string} */ (await other.call('export_data', { password: 'clave buena' }));
    const page = await openDatos();
    await page.locator('[data-section="cifrado"] [data-action="olvidar"]').waitFor();
    await chooseImport(page, 'sellada.nuvel_bk', sealed);
    await page.locator('[data-modo="fusionar"]').click();
    const dialog = page.locator('[data-dialog="pedir"]');
    await dialog.locator('[role="alert"]', { hasText: 'Wrong password. Try again.' }).waitFor();
    await dialog.locator('input').fill('tampoco');
    await dialog.locator('button[type="submit"]').click();
    await dialog.locator('[role="alert"]', { hasText: 'Wrong password. Try again.' }).waitFor();
    await shoot(page, 'pedir');
    assert.ok(!(await taskTexts(here)).includes('Sellada'));

    await dialog.locator('input').fill('clave buena');
    await dialog.locator('button[type="submit"]').click();
    await message(page)
      .filter({ hasText: /^Merged from your other device: 1 task/ })
      .waitFor();
    assert.ok((await taskTexts(here)).includes('Sellada'));
    // The password that opened it is now this device's.
    assert.equal(await here.call('leer_password_backup', {}), 'clave buena');
    await page.close();
  });

  it('chooses a shared folder and syncs into it now, saying which files it could not read', async () => {
    await setAnswers(here, { 'plugin:dialog|open': { ok: folder } });
    // Another device's sync file that is not text.
    writeFileSync(join(folder, 'nuvel-sync-roto.nuvel_bk'), Buffer.from([0x7b, 0xff, 0x7d]));
    const page = await openDatos();
    await page.locator('[data-method="carpeta"]').click();
    const panel = page.locator('[data-panel="carpeta"]');
    await panel.locator('[data-action="carpeta"]').click();
    await panel.locator('.folder-line', { hasText: `Folder: ${folder}` }).waitFor();
    await panel.locator('[data-action="sync-ahora"]').click();
    await panel
      .locator('[data-message="carpeta"]', {
        hasText:
          /^Merged from your other device: .* 1 file in the shared folder couldn't be read, so it wasn't merged\.$/,
      })
      .waitFor();
    assert.equal(await here.call('get_setting', { key: 'sync_carpeta' }), folder);
    const files = readdirSync(folder);
    assert.ok(
      files.some((f) => /^nuvel-sync-.+\.nuvel_bk$/.test(f)),
      files.join(', '),
    );
    await shoot(page, 'carpeta');
    await page.close();
  });

  it('restores a listed local backup', async () => {
    const backups = /** @type {{ archivo: string, etiqueta: string }[]} */ (
      await here.call('listar_respaldos_locales', {})
    );
    const daily = backups.find((b) => b.etiqueta === 'diario');
    assert.ok(daily, 'the start-up writes a daily backup');
    const page = await openDatos();
    await page.locator('[data-subtab="auto"]').click();
    if (backups.length > 1) await page.locator('[data-action="ver-todos"]').click();
    const entry = page.locator(`li[data-archivo="${daily.archivo}"]`);
    await entry.locator('button').click();
    await page.locator('[data-dialog="restaurar"]').waitFor();
    await shoot(page, 'restaurar');
    await page.locator('[data-dialog="restaurar"] .yes').click();
    await message(page)
      .filter({ hasText: /^Restored: .*Reloading…$/ })
      .waitFor();
    // The daily backup was taken at start-up, before any task was added.
    assert.deepEqual(await taskTexts(here), []);
    await page.close();
  });

  it('looks right in the dark scheme', async () => {
    const sealed = /** @type {string} */ (await other.call('export_data', { password: 'de otro' }));
    const page = await openDatos('dark');
    await page.locator('[data-action="olvidar"]').waitFor();
    await shoot(page, 'inicial', 'dark');
    await chooseImport(page, 'sellada.nuvel_bk', sealed);
    await shoot(page, 'modo', 'dark');
    await page.locator('[data-modo="fusionar"]').click();
    await page.locator('[data-dialog="pedir"] [role="alert"]').waitFor();
    await shoot(page, 'pedir', 'dark');
    await page.locator('[data-dialog="pedir"] .no').click();
    await page.locator('[data-subtab="auto"]').click();
    await page.locator('.backup-list li button').first().click();
    await page.locator('[data-dialog="restaurar"]').waitFor();
    await shoot(page, 'restaurar', 'dark');
    await page.close();
  });

  it('raised no page errors', () => {
    assert.deepEqual(pageErrors, []);
  });
});
