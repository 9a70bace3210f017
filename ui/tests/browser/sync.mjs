// Browser checks of the Datos tab's sync sections against the real native
// side, two data folders standing for two devices:
// - `webdav`: both set up the same WebDAV folder from the form, on a real
//   Apache server (tests/sync/apache_dav.py runs it and puts its address in
//   the environment), and the second sees the first one's task after Sync now;
// - `pareo`: one device runs its local server, the other pairs by its code
//   and syncs, then disconnects and pairs again through the discovery view.
//   The local server listens on every interface, so this runs inside a
//   network namespace of its own (tests/sync/in_netns.sh).
// Both run inside a throwaway keyring session (tests/sync/keyring_session.py);
// the two devices share it, so they share the stored passwords too.
//
//   node tests/browser/sync.mjs DEVHOST SCREENSHOT_DIR webdav|pareo
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { assertWarning, countOnce, openSession, textOnce, texts } from './harness.mjs';

/** @typedef {import('playwright-core').Page} Page */
/** @typedef {import('./harness.mjs').Session} Session */

const devhostPath = resolve(process.argv[2] ?? '../build/src/devhost/nuvel-devhost');
const shotsDir = resolve(process.argv[3] ?? join(tmpdir(), 'nuvel-screenshots'));
const mode = process.argv[4] ?? 'webdav';

// Commands that reach a server may take long on a loaded machine.
const WAIT_MS = 120_000;
const BACKUP_PASSWORD = 'respaldo compartido 42';

/** @type {Session} */
let first;
/** @type {Session} */
let second;
/** @type {string[]} */
const pageErrors = [];

/** @param {Session} s @returns {Promise<string[]>} */
const taskTexts = async (s) => /** @type {any[]} */ (await s.call('list_tasks', {})).map((t) => t.text);

// `prepare` runs before the page loads.
/**
 * @param {Session} s @param {'light' | 'dark'} [colorScheme] @param {(page: Page) => Promise<unknown>} [prepare]
 * @returns {Promise<Page>}
 */
async function openDatos(s, colorScheme = 'light', prepare = async () => {}) {
  const page = await s.context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.emulateMedia({ colorScheme });
  await prepare(page);
  await page.goto(s.origin + '/ajustes');
  await page.locator('.atab[data-tab="datos"]').click();
  await page.locator('.datos-tab [data-host="sync-methods"]').waitFor();
  return page;
}

/** @param {Page} page @param {string} name @param {'light' | 'dark'} [scheme] */
async function shoot(page, name, scheme = 'light') {
  const section = page.locator('[data-section="sync"]');
  // Scrolled only just into view, a section that grew to the window's lower
  // edge would lose its last pixels to the edge.
  await section.evaluate((e) => e.scrollIntoView({ block: 'center' }));
  await section.screenshot({ path: join(shotsDir, `sync-${name}-${scheme}.png`), animations: 'disabled' });
}

const view = (/** @type {Page} */ page, /** @type {string} */ name) =>
  page.locator(`.webdav-view[data-view="${name}"]`);

// The sync section takes input once the stored encryption password is known
// to be there: until then it is held inert, and what is typed goes nowhere.
const takesInput = (/** @type {Page} */ page) => page.locator('[data-host="sync-methods"]:not([inert])').waitFor();

before(async () => {
  mkdirSync(shotsDir, { recursive: true });
  [first, second] = await Promise.all([openSession(devhostPath), openSession(devhostPath)]);
  for (const s of [first, second]) await s.call('set_setting', { key: 'tema_idioma', value: 'en' });
});

after(async () => {
  await Promise.all([first?.close(), second?.close()]);
});

if (mode === 'webdav') {
  const base = process.env.NUVEL_DAV_BASE ?? '';
  const huella = process.env.NUVEL_DAV_HUELLA ?? '';
  const user = process.env.NUVEL_DAV_USER ?? '';
  const davPassword = process.env.NUVEL_DAV_PASSWORD ?? '';
  const folderUrl = base + '/dav/nuvel/';

  // The test server's certificate is its own, which no public root signs: a
  // saved connection is made to trust it by its fingerprint, as a paired
  // device trusts a local server. Saving a connection drops any pin, so the
  // pin is set as the save answers, before the page runs the connection test.
  /** @param {Page} page @param {Session} s */
  async function pinOnSave(page, s) {
    await page.route('**/__invoke/guardar_config_webdav', async (route) => {
      const response = await route.fetch();
      const reply = await response.json();
      if ('ok' in reply) await s.call('set_setting', { key: 'sync_webdav_huella', value: huella });
      await route.fulfill({ response, json: reply });
    });
  }

  /** @param {Page} page @param {string} url @param {string} password */
  async function fillForm(page, url, password) {
    const form = page.locator('[data-form="webdav"]');
    await form.locator('input[name="webdav-url"]').fill(url);
    await form.locator('input[name="webdav-usuario"]').fill(user);
    await form.locator('input[name="webdav-password"]').fill(password);
    await form.locator('[data-action="guardar"]').click();
  }

  // The stored connection answered late, as over a slow keyring: `hold`
  // keeps a page's answers back until `release`; `asked` settles once the
  // page has asked.
  function slowStoredConnection() {
    /** @type {(value?: unknown) => void} */
    let release = () => {};
    /** @type {(value?: unknown) => void} */
    let ask = () => {};
    const released = new Promise((r) => (release = r));
    const asked = new Promise((r) => (ask = r));
    /** @param {Page} page */
    const hold = (page) =>
      page.route('**/__invoke/leer_config_webdav', async (route) => {
        ask();
        const response = await route.fetch();
        await released;
        await route.fulfill({ response });
      });
    return { hold, asked, release: () => release() };
  }

  // Save and test has ended well: its message shows, or its error is the failure.
  /** @param {Page} page */
  async function saved(page) {
    await page.locator('[data-line="webdav-message"], [data-line="webdav-error"]').first().waitFor();
    const error = page.locator('[data-line="webdav-error"]');
    if (await error.count()) assert.fail('Save and test: ' + (await error.textContent()));
    await view(page, 'conectado').waitFor();
  }

  describe('sync through a WebDAV server', () => {
    before(() => {
      assert.ok(base && huella && user, 'run through tests/sync/apache_dav.py');
    });

    it('keeps the section inert until an encryption password is set', async () => {
      const page = await openDatos(first);
      await page.locator('[data-hint="requiere-password"]').waitFor();
      assert.equal(await page.locator('[data-host="sync-methods"]').getAttribute('inert'), '');
      await shoot(page, 'sin-password');
      await page.close();
      const dark = await openDatos(first, 'dark');
      await dark.locator('[data-hint="requiere-password"]').waitFor();
      await shoot(dark, 'sin-password', 'dark');
      await dark.close();
      for (const s of [first, second]) await s.call('guardar_password_backup', { password: BACKUP_PASSWORD });
    });

    it("sets up the folder from the form on two devices, and the second gets the first one's task", async () => {
      await first.call('add_task', { text: 'Desde el primero' });
      const page = await openDatos(first);
      await pinOnSave(page, first);
      await view(page, 'formulario').waitFor();
      await takesInput(page);
      await shoot(page, 'formulario');
      // A plain address is refused with its own text and nothing is stored.
      await fillForm(page, folderUrl.replace('https:', 'http:'), davPassword);
      await page
        .locator('[data-line="webdav-error"]', { hasText: /^The address must start with https:\/\// })
        .waitFor();
      await shoot(page, 'formulario-error');
      await fillForm(page, folderUrl, davPassword);
      await saved(page);
      await page.locator('[data-line="webdav-message"]', { hasText: 'Connected. The folder is ready.' }).waitFor();
      await page.locator('[data-action="webdav-sync"]').click();
      await page
        .locator('[data-line="webdav-message"]', { hasText: /^Merged from your other device: no changes\.$/ })
        .waitFor();
      await shoot(page, 'conectado');
      await page.close();

      const slow = slowStoredConnection();
      const other = await openDatos(second, 'light', async (page) => {
        await slow.hold(page);
        await pinOnSave(page, second);
      });
      // Typed while the stored connection is still on its way: what was typed stays.
      await slow.asked;
      await takesInput(other);
      const form = other.locator('[data-form="webdav"]');
      await form.locator('input[name="webdav-url"]').fill(folderUrl);
      await form.locator('input[name="webdav-usuario"]').fill(user);
      slow.release();
      // The password is already in this user's keychain, as the form says once
      // it knows: none is typed.
      await form
        .locator(`input[name="webdav-password"][placeholder="${texts('en').webdav_password_guardada_ph}"]`)
        .waitFor();
      assert.deepEqual(
        [
          await form.locator('input[name="webdav-url"]').inputValue(),
          await form.locator('input[name="webdav-usuario"]').inputValue(),
        ],
        [folderUrl, user],
      );
      await form.locator('[data-action="guardar"]').click();
      await saved(other);
      // Clicked at the window's lower edge, the result below the button is brought into view.
      const syncNow = other.locator('[data-action="webdav-sync"]');
      await syncNow.evaluate((e) => e.scrollIntoView({ block: 'end' }));
      await syncNow.click();
      const result = other.locator('[data-line="webdav-message"][role="status"]', {
        hasText: /^Merged from your other device: 1 task\.$/,
      });
      await result.waitFor();
      await other.waitForFunction(
        (el) => {
          const box = /** @type {Element} */ (el).getBoundingClientRect();
          return box.top >= 0 && box.bottom <= innerHeight;
        },
        await result.elementHandle(),
        { timeout: 5000 },
      );
      assert.ok((await taskTexts(second)).includes('Desde el primero'));
      const record = JSON.parse(String(await second.call('get_setting', { key: 'sync_ultimo_resumen' })));
      assert.equal(record.resumen.tareas, 1);
      await other.close();
    });

    // A file put there by hand, as no device writes it: the test server's own
    // certificate is trusted by its fingerprint, as a pinned connection does.
    /** @param {string} name @param {string} body */
    const putFile = (name, body) =>
      new Promise((resolvePut, reject) => {
        const put = request(
          folderUrl + name,
          { method: 'PUT', auth: `${user}:${davPassword}`, rejectUnauthorized: false, timeout: 30_000 },
          (response) => {
            response.resume();
            response.on('end', () => resolvePut(response.statusCode));
          },
        );
        put.on('socket', (socket) =>
          socket.on('secureConnect', () => {
            const seen = /** @type {import('node:tls').TLSSocket} */ (socket).getPeerCertificate().fingerprint256;
            if (seen !== huella) put.destroy(new Error(`the server's certificate is ${seen}, not ${huella}`));
          }),
        );
        put.on('timeout', () => put.destroy(new Error('the upload took over 30 s')));
        put.on('error', reject);
        put.end(body);
      });

    // Every device seals its sync file; a plain one is left out, and the
    // result says so as a warning, readable in either scheme.
    it('draws a sync that left a file out as a warning, in both schemes', async () => {
      const plain = /** @type {string} */ (await first.call('export_data', { password: null }));
      assert.equal(await putFile('nuvel-sync-llano.nuvel_bk', plain), 201);
      for (const scheme of /** @type {const} */ (['light', 'dark'])) {
        const page = await openDatos(second, scheme);
        await view(page, 'conectado').waitFor();
        await page.locator('[data-action="webdav-sync"]').click();
        const line = page.locator('[data-line="webdav-message"][role="status"]', {
          hasText: /^Merged from your other device: .* 1 sync file from another device couldn't be read/,
        });
        await line.waitFor();
        await assertWarning(line, scheme);
        await shoot(page, 'ilegible', scheme);
        await page.close();
      }
    });

    it('names the server of an unpinned connection and offers to edit it', async () => {
      // Without its pin the connection names its server.
      await first.call('set_setting', { key: 'sync_webdav_huella', value: '' });
      const page = await openDatos(first);
      await page.locator('[data-line="conectado"]', { hasText: `Connected to ${new URL(base).host}.` }).waitFor();
      await page.locator('[data-action="editar"]').click();
      await view(page, 'formulario').waitFor();
      await page.locator('[data-action="desconectar"]').click();
      await page.locator('[data-dialog="desconectar"]').waitFor();
      await shoot(page, 'editar');
      await page.locator('[data-action="cancelar-edicion"]').click();
      await view(page, 'conectado').waitFor();
      await page.close();

      const dark = await openDatos(first, 'dark');
      await view(dark, 'conectado').waitFor();
      await shoot(dark, 'conectado', 'dark');
      await dark.locator('[data-action="editar"]').click();
      await shoot(dark, 'formulario', 'dark');
      await dark.locator('[data-action="desconectar"]').click();
      await shoot(dark, 'editar', 'dark');
      await dark.close();
    });

    it('raised no page errors', () => {
      assert.deepEqual(pageErrors, []);
    });
  });
} else {
  describe('pairing with another computer', () => {
    /** @type {{ puerto: number, huella: string, ip: string | null, anunciado: boolean, password: string }} */
    let status;

    before(async () => {
      for (const s of [first, second]) await s.call('guardar_password_backup', { password: BACKUP_PASSWORD });
    });

    it('runs this computer as a server, its password out of the page until asked for', async () => {
      await first.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: first.origin });
      const page = await openDatos(first);
      await page.locator('[data-method="servidor-local"]').click();
      await page.locator('.local-server [role="switch"]').click();
      await page.locator('[data-line="direccion"]', { hasText: 'Address: 10.9.8.7:8443' }).waitFor();
      status = /** @type {typeof status} */ (await first.call('estado_servidor_local', {}));
      assert.equal(await page.locator('.local-server [data-line="huella"]').textContent(), status.huella);
      assert.ok(!(await page.content()).includes(status.password), 'the password is in the page before it is shown');
      await page.locator('[data-action="ver-password"]', { hasText: 'Show password' }).click();
      assert.equal(await page.locator('[data-field="password"]').inputValue(), status.password);
      await page.locator('[data-action="copiar-codigo"]').click();
      await page.locator('[data-line="copiado"]').waitFor();
      await shoot(page, 'servidor');
      await page.close();

      const dark = await openDatos(first, 'dark');
      await dark.locator('[data-method="servidor-local"]').click();
      await dark.locator('[data-line="direccion"]').waitFor();
      await shoot(dark, 'servidor', 'dark');
      await dark.close();
    });

    it('pairs by the code and syncs through that computer', async () => {
      const code = /** @type {string} */ (await first.call('generar_codigo_pareo_local', {}));
      await second.call('add_task', { text: 'Desde el segundo' });
      const page = await openDatos(second);
      await page.locator('[data-action="abrir-codigo"]').click();
      await view(page, 'codigo').waitFor();
      await page.locator('[data-form="codigo"] input').fill('not a code');
      await page.locator('[data-action="aplicar-codigo"]').click();
      await page.locator('[data-line="pareo-error"]', { hasText: "That code doesn't look right" }).waitFor();
      await shoot(page, 'codigo');
      await page.locator('[data-form="codigo"] input').fill(`  ${code}\n`);
      await page.locator('[data-action="aplicar-codigo"]').click();
      await page
        .locator('[data-line="conectado"]', { hasText: "Connected to your home computer's local server." })
        .waitFor();
      assert.equal(await countOnce(page.locator('[data-action="editar"]'), 0), 0);
      await page.locator('[data-action="webdav-sync"]').click();
      await page.locator('[data-line="webdav-message"]', { hasText: /^Merged from your other device: / }).waitFor();
      await shoot(page, 'emparejado');

      // The server's own device picks the upload up through the same server.
      await first.call('aplicar_pareo_descubierto', {
        ip: status.ip,
        puerto: status.puerto,
        huella: status.huella,
        password: status.password,
      });
      await first.call('sincronizar_webdav', { automatico: false });
      assert.ok((await taskTexts(first)).includes('Desde el segundo'));
      await page.close();
    });

    it('disconnects a paired device and pairs again with a server found on the network', async () => {
      const found = { nombre: 'estudio', huella: status.huella, ip: status.ip, puerto: status.puerto };
      // Its fingerprint is no fingerprint, so pairing with it fails.
      const broken = { nombre: 'roto', huella: 'AB:CD', ip: '10.9.8.9', puerto: 8443 };
      const page = await openDatos(second);
      // The search's answer stands in for the network's: the same server
      // seen twice is listed once.
      await page.route('**/__invoke/buscar_servidores_locales', (route) =>
        route.fulfill({ contentType: 'application/json', body: JSON.stringify({ ok: [found, broken, found] }) }),
      );
      await view(page, 'conectado').waitFor();
      await page.locator('[data-action="desconectar"]').click();
      await page.locator('[data-action="desconectar-si"]').click();
      await view(page, 'formulario').waitFor();
      assert.equal(/** @type {{ url: string }} */ (await second.call('leer_config_webdav', {})).url, '');

      await page.locator('[data-action="abrir-buscar"]').click();
      const entries = page.locator('.w-found button');
      await entries.nth(1).waitFor();
      assert.deepEqual(await entries.evaluateAll((list) => list.map((b) => b.getAttribute('data-huella'))), [
        status.huella,
        'AB:CD',
      ]);
      await shoot(page, 'buscar');
      await entries.nth(1).click();
      await page.locator('[data-form="emparejar"] input').fill(status.password);
      await page.locator('[data-action="emparejar"]').click();
      await page.locator('[data-line="pareo-error"]', { hasText: "That password doesn't match this server" }).waitFor();
      await page.locator('[data-form="emparejar"] .text-link').click();
      await entries.first().click();
      const huella = page.locator('[data-form="emparejar"] [data-line="huella"]');
      assert.equal(await textOnce(huella, status.huella), status.huella);
      await page.locator('[data-form="emparejar"] input').fill(status.password);
      await shoot(page, 'confirmar');
      await page.locator('[data-action="emparejar"]').click();
      await page
        .locator('[data-line="conectado"]', { hasText: "Connected to your home computer's local server." })
        .waitFor();
      await page.locator('[data-action="webdav-sync"]').click();
      await page.locator('[data-line="webdav-message"]', { hasText: /^Merged from your other device: / }).waitFor();
      await page.close();

      // Without a stand-in the search browses this namespace's network, where
      // the first device announces its server.
      const dark = await openDatos(second, 'dark');
      await view(dark, 'conectado').waitFor();
      await shoot(dark, 'emparejado', 'dark');
      await dark.locator('[data-action="desconectar"]').click();
      await dark.locator('[data-action="desconectar-si"]').click();
      await dark.locator('[data-action="abrir-buscar"]').click();
      await dark.locator(`.w-found button[data-huella="${status.huella}"]`).click();
      await shoot(dark, 'confirmar', 'dark');
      await dark.locator('[data-form="emparejar"] .text-link').click();
      await shoot(dark, 'buscar', 'dark');
      await dark.locator('.webdav-view .d-row .text-link').click();
      await dark.locator('[data-action="abrir-codigo"]').click();
      await shoot(dark, 'codigo', 'dark');
      await dark.close();
    });

    it('raised no page errors', () => {
      assert.deepEqual(pageErrors, []);
    });
  });
}
