// The page's automatic synchronisation against the real native side: a second
// dev host with its own data folder stands for another device and leaves its
// changes in a shared folder; the page brings them in by itself, when it opens
// and when the window shows again. Runs inside a throwaway keyring session
// (tests/sync/keyring_session.py), which the backup password needs; both dev
// hosts read the same password there.
//
//   node tests/browser/autosync.mjs DEVHOST
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { openSession } from './harness.mjs';

/** @typedef {import('./harness.mjs').Session} Session */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const PASSWORD = 'clave compartida';
// Generous: a run is a few local commands, but the machine may be loaded.
const WAIT_MS = 60_000;

/** @type {Session} */
let here;
/** @type {Session} */
let other;
/** @type {string} */
let folder;
/** @type {string[]} */
const pageErrors = [];

/** @param {string} text */
async function peerSyncs(text) {
  await other.call('add_task', { text });
  await other.call('sincronizar_carpeta', { carpeta: folder, password: PASSWORD, automatico: false });
}

before(async () => {
  [here, other] = await Promise.all([openSession(devhostPath), openSession(devhostPath)]);
  folder = mkdtempSync(join(tmpdir(), 'nuvel-shared-'));
  await here.call('guardar_password_backup', { password: PASSWORD });
  await here.call('set_setting', { key: 'tema_idioma', value: 'en' });
  await here.call('set_setting', { key: 'sync_carpeta', value: folder });
  await here.call('set_setting', { key: 'sync_auto_activo', value: '1' });
});

after(async () => {
  await Promise.all([here?.close(), other?.close()]);
  if (folder) rmSync(folder, { recursive: true, force: true });
});

describe('automatic synchronisation', () => {
  it("brings in a peer's change when the page opens and when the window shows again", async () => {
    await peerSyncs('Desde el otro equipo');
    const page = await here.context.newPage();
    page.on('pageerror', (e) => pageErrors.push(e.message));
    await page.goto(here.origin + '/bandeja');
    // The list reloads by itself once the run has merged the task.
    await page.locator('li.task .task-text', { hasText: 'Desde el otro equipo' }).waitFor({ timeout: WAIT_MS });
    const record = JSON.parse(/** @type {string} */ (await here.call('get_setting', { key: 'sync_ultimo_resumen' })));
    assert.deepEqual(Object.keys(record), ['fecha', 'resumen']);
    assert.equal(record.resumen.tareas, 1);

    await peerSyncs('Otra más');
    const second = page.locator('li.task .task-text', { hasText: 'Otra más' });
    // A show that lands while the first run is still finishing is skipped by
    // design, so the window is hidden and shown again until the task is in.
    const deadline = Date.now() + WAIT_MS;
    while (!(await second.count())) {
      assert.ok(Date.now() < deadline, 'the second task did not arrive after the window showed again');
      await page.evaluate(() => {
        for (const state of ['hidden', 'visible']) {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
          document.dispatchEvent(new Event('visibilitychange'));
        }
      });
      await second.waitFor({ timeout: 5_000 }).catch(() => {});
    }
    await page.close();
  });

  it('raised no page errors', () => {
    assert.deepEqual(pageErrors, []);
  });
});
