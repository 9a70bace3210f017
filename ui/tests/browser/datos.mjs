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
import { assertWarning, countOnce, openSession, texts } from './harness.mjs';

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

// A file the page had picked, as the native side wrote it.
/** @param {Session} s @param {string} path @returns {Promise<string>} */
async function pickedFile(s, path) {
  const reply = await fetch(s.origin + '/__plugin/' + encodeURIComponent('fs|read_text_file'), {
    method: 'POST',
    body: JSON.stringify({ path }),
  });
  const answer = await reply.json();
  assert.ok('ok' in answer, JSON.stringify(answer));
  return answer.ok;
}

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

// The person picks a file in the open dialog; the native side reads it there.
/** @param {Page} page @param {string} name @param {string} text */
async function pickImport(page, name, text) {
  await setAnswers(here, {
    'plugin:dialog|open': { ok: '/elegido/' + name },
    'plugin:fs|read_text_file': { ok: text },
  });
  await page.locator('[data-action="importar"]').click();
}

/** @param {Page} page @param {string} name @param {string} text */
async function chooseImport(page, name, text) {
  await pickImport(page, name, text);
  await page.locator('[data-dialog="modo"]').waitFor();
}

// Whether the element lies wholly inside the window, once a smooth scroll has ended.
/** @param {import('playwright-core').Locator} line */
async function inView(line) {
  await line.waitFor();
  await line.page().waitForFunction(
    (el) => {
      const box = /** @type {Element} */ (el).getBoundingClientRect();
      return box.top >= 0 && box.bottom <= innerHeight;
    },
    await line.elementHandle(),
    { timeout: 5000 },
  );
}

const errorLine = (/** @type {Page} */ page) => page.locator('.ajustes-panel .error[role="alert"]');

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
    // The export's save dialog is held open until released, so that the
    // export is still running while the tabs change.
    /** @type {() => void} */
    let release = () => {};
    const held = new Promise((r) => (release = () => r(undefined)));
    await page.route('**/__plugin/dialog%7Csave', async (route) => {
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

    // What the tab shows again as it comes back is no new result: the page
    // stays where it is rather than scroll to it.
    const away = async () => {
      await page.locator('.atab[data-tab="avanzado"]').click();
      await page.locator('.datos-tab').waitFor({ state: 'detached' });
      await page.locator('.atab[data-tab="datos"]').click();
      await page.locator('.datos-tab').waitFor();
      const before = await page.evaluate(() => scrollY);
      await new Promise((r) => setTimeout(r, 800));
      assert.equal(await page.evaluate(() => scrollY), before);
    };
    await page.locator('.atab[data-tab="datos"]').click();
    await page.locator('[data-method="servidor-local"]').click();
    await chooseImport(page, 'otro.json', /** @type {string} */ (await other.call('export_data', { password: null })));
    await page.locator('[data-action="exportar"]').click();
    await page.locator('[data-action="exportar"][aria-busy="true"]').waitFor();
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
    // Cancelled in its dialog, the export never ran.
    assert.equal(asked.filter((c) => c.name === 'export_to_file').length, 0);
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
    // The native side wrote the chosen file itself: the document never went through the page.
    assert.deepEqual(
      calls.map((c) => c.name),
      ['plugin:dialog|save'],
    );
    const written = await pickedFile(here, '/elegido/copia.json');
    const answer = /** @type {any} */ (
      await other.call('import_data', { json: written, password: null, modo: 'fusionar' })
    );
    assert.equal(answer.tareas, 1);
    assert.ok((await taskTexts(other)).includes('Exportada'));
    await page.close();
  });

  // What was left out is said as a warning, in the theme's warning colour
  // rather than the success one, readable in either scheme.
  it('merges an imported file, shows what changed and, as a warning, what was left out, and the rows arrive', async () => {
    await other.call('add_task', { text: 'Del otro equipo' });
    const doc = JSON.parse(/** @type {string} */ (await other.call('export_data', { password: null })));
    // A row that its columns cannot hold, as an older or a careless writer leaves it.
    doc.tasks.push({ uuid: 'mal', text: 'Mal guardada', done: 'yes', updated_at: '2026-01-05 10:00:00' });
    for (const scheme of /** @type {const} */ (['light', 'dark'])) {
      const page = await openDatos(scheme);
      await chooseImport(page, 'otro.json', JSON.stringify(doc));
      if (scheme === 'light') {
        // The choice below the import button comes into view with the focus on it.
        await page.waitForFunction(() => document.activeElement?.getAttribute('data-modo') === 'fusionar');
        await page.waitForFunction(() => {
          const box = document.querySelector('[data-dialog="modo"]')?.getBoundingClientRect();
          return !!box && box.top >= 0 && box.bottom <= innerHeight;
        });
        await shoot(page, 'modo');
      }
      await page.locator('[data-modo="fusionar"]').click();
      // The second time, the task is there already.
      const line = message(page).filter({
        hasText: new RegExp(
          `^Merged from your other device: ${scheme === 'light' ? '1 task' : 'no changes'}\\. ` +
            "1 item couldn't be read and was left out; everything else came through\\.$",
        ),
      });
      await inView(line);
      await assertWarning(line, scheme);
      await shoot(page, 'fusionado', scheme);
      const texts = await taskTexts(here);
      assert.ok(texts.includes('Del otro equipo'));
      assert.ok(!texts.includes('Mal guardada'));
      assert.equal(await countOnce(page.locator('[data-dialog="modo"]'), 0), 0);
      if (scheme === 'light') {
        await page.locator('[data-line="ultimo-sync"]', { hasText: /^Last sync: .+ — 1 task/ }).waitFor();
      }
      await page.close();
    }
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

  it('refuses a file that is no backup as soon as it is chosen, and brings its error into view', async () => {
    const good = /** @type {string} */ (await other.call('export_data', { password: null }));
    const before = await taskTexts(here);
    const page = await openDatos();
    // Told in the interface's language, not in the Spanish the native side answers.
    const en = texts('en');
    const refused = [
      ['cortado.json', good.slice(0, good.length / 2), en.nativo_no_es_json],
      ['notas.json', '{"notes": []}', en.nativo_no_es_respaldo],
      // The same failure again is told again, where the person is now.
      ['notas.json', '{"notes": []}', en.nativo_no_es_respaldo],
    ];
    for (const [name, text, shown] of refused) {
      await pickImport(page, name, text);
      const line = errorLine(page).filter({ hasText: shown });
      await inView(line);
      assert.equal(await countOnce(page.locator('[data-dialog="modo"]'), 0), 0);
      // Back down to the buttons, where the next file is chosen.
      await page.locator('[data-section="reset"]').scrollIntoViewIfNeeded();
    }
    await shoot(page, 'rechazado');
    await chooseImport(page, 'buena.json', good);
    await page.locator('[data-dialog="modo"] .no').click();
    assert.deepEqual(await taskTexts(here), before);
    await page.close();
  });

  it("names the sealed export's file type and the native side's refusals in the interface language", async () => {
    await here.call('set_setting', { key: 'tema_idioma', value: 'de' });
    try {
      const de = texts('de');
      await setAnswers(here, {});
      const page = await openDatos();
      await page.locator('[data-section="cifrado"] [data-action="olvidar"]').waitFor();
      await page.locator('[data-action="exportar"]').click();
      await message(page).filter({ hasText: de.export_cancelada }).waitFor();
      const save = (await pluginCalls(here)).find((c) => c.name === 'plugin:dialog|save');
      assert.deepEqual(save?.args.options.filters, [{ name: 'Nuvel-Sicherung', extensions: ['nuvel_bk'] }]);
      await pickImport(page, 'notas.json', '{"notes": []}');
      await inView(errorLine(page).filter({ hasText: de.nativo_no_es_respaldo }));
      await page.close();
    } finally {
      await here.call('set_setting', { key: 'tema_idioma', value: 'en' });
    }
  });

  it('says in the interface language that a chosen file could not be read, the system detail after it', async () => {
    await here.call('set_setting', { key: 'tema_idioma', value: 'es' });
    try {
      const es = texts('es');
      const page = await openDatos();
      // Nothing was ever written at that path: the read fails as on a disk.
      await setAnswers(here, { 'plugin:dialog|open': { ok: '/elegido/img.png' } });
      await page.locator('[data-action="importar"]').click();
      const line = errorLine(page);
      await inView(line);
      assert.equal(
        (await line.textContent())?.trim(),
        es.nativo_archivo_no_leido.replace(/\.$/, '') + ': No such file or directory',
      );
      assert.equal(await countOnce(page.locator('[data-dialog="modo"]'), 0), 0);
      await shoot(page, 'ilegible');
      await page.close();
    } finally {
      await here.call('set_setting', { key: 'tema_idioma', value: 'en' });
    }
  });

  // A sync that left files out is drawn as a warning, in the theme's
  // warning colour rather than the success one, readable in either scheme.
  it('chooses a shared folder and syncs into it now, saying as a warning which files it could not read', async () => {
    await setAnswers(here, { 'plugin:dialog|open': { ok: folder } });
    // Other devices' sync files: one that is not text, one that is no JSON,
    // and one whose name is not UTF-8.
    writeFileSync(join(folder, 'nuvel-sync-roto.nuvel_bk'), Buffer.from([0x7b, 0xff, 0x7d]));
    writeFileSync(join(folder, 'nuvel-sync-texto.nuvel_bk'), 'esto no es un respaldo');
    writeFileSync(
      Buffer.concat([Buffer.from(join(folder, 'nuvel-sync-')), Buffer.from([0xe9]), Buffer.from('.nuvel_bk')]),
      '{}',
    );
    for (const scheme of /** @type {const} */ (['light', 'dark'])) {
      const page = await openDatos(scheme);
      await page.locator('[data-method="carpeta"]').click();
      const panel = page.locator('[data-panel="carpeta"]');
      if (scheme === 'light') {
        await panel.locator('[data-action="carpeta"]').click();
        await panel.locator('.folder-line', { hasText: `Folder: ${folder}` }).waitFor();
      }
      await panel.locator('[data-action="sync-ahora"]').click();
      const line = panel.locator('[data-message="carpeta"][role="status"]', {
        hasText:
          /^Merged from your other device: .* 3 sync files from other devices couldn't be read, so they weren't merged\.$/,
      });
      await inView(line);
      await assertWarning(line, scheme);
      await shoot(page, 'carpeta', scheme);
      await page.close();
    }
    assert.equal(await here.call('get_setting', { key: 'sync_carpeta' }), folder);
    const files = readdirSync(folder);
    assert.ok(
      files.some((f) => /^nuvel-sync-.+\.nuvel_bk$/.test(f)),
      files.join(', '),
    );
  });

  it('a folder sync by hand that meets another password shows an error, and no switch it never turned', async () => {
    await here.call('set_setting', { key: 'sync_auto_activo', value: '0' });
    const foreign = join(folder, 'nuvel-sync-ajeno.nuvel_bk');
    writeFileSync(foreign, /** @type {string} */ (await other.call('export_data', { password: 'ajena' })));
    try {
      for (const scheme of /** @type {const} */ (['light', 'dark'])) {
        const page = await openDatos(scheme);
        await page.locator('[data-method="carpeta"]').click();
        const panel = page.locator('[data-panel="carpeta"]');
        await panel.locator('[data-action="sync-ahora"]').click();
        const line = panel.locator('[data-message="carpeta"][role="alert"]');
        await inView(line);
        const text = (await line.textContent()) ?? '';
        assert.match(text, /^This device's encryption password doesn't match/);
        assert.doesNotMatch(text, /Turned off|turn it back on/);
        // Written as the tab's other errors are.
        assert.match((await line.getAttribute('class')) ?? '', /\bd-error\b/);
        await shoot(page, 'carpeta-clave', scheme);
        await page.close();
      }
      assert.equal(await here.call('get_setting', { key: 'sync_auto_activo' }), '0');
    } finally {
      rmSync(foreign);
    }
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

  // A restore reloads the page, so that the whole interface starts afresh
  // from the database: the person comes back to the Datos tab and reads the
  // result there, as a warning, the rows left out included, as the last-sync
  // line names them, until they move on. Through a local backup in the light
  // scheme, through a file replacing everything in the dark one.
  it('a restore that left a row out says so after the reload, on the Datos tab, until the person moves on', async () => {
    const told = "Restored: 1 task. 1 item couldn't be read and was left out; everything else came through.";
    for (const scheme of /** @type {const} */ (['light', 'dark'])) {
      const doc = JSON.parse(/** @type {string} */ (await here.call('export_data', { password: null })));
      const [task] = JSON.parse(/** @type {string} */ (await other.call('export_data', { password: null }))).tasks;
      const kept = `Restaurada en ${scheme}`;
      doc.tasks = [
        { ...task, id: 1, uuid: `restaurada-${scheme}`, text: kept },
        // A row that its columns cannot hold, as an older or a careless writer leaves it.
        { uuid: `mal-${scheme}`, text: 'Mal guardada', done: 'yes', updated_at: '2026-01-05 10:00:00' },
      ];
      // Named newest, so that it lists first.
      const archivo = 'nuvel-respaldo-20991231-235959-diario.nuvel_bk';
      if (scheme === 'light') writeFileSync(join(here.dataDir, 'respaldos', archivo), JSON.stringify(doc));
      const page = await openDatos(scheme);
      // Every result line the page draws from its start on, reload included:
      // the result is drawn once, not drawn and drawn anew as the tab's loads
      // answer (which a screen reader would hear twice, and a check would
      // catch halfway through its replacement).
      await page.addInitScript(() => {
        /** @type {string[]} */
        const drawn = [];
        Object.defineProperty(window, '__resultLinesDrawn', { value: drawn });
        new MutationObserver((changes) => {
          for (const change of changes)
            for (const node of change.addedNodes)
              if (node instanceof Element)
                for (const el of [node, ...node.querySelectorAll('[data-message="respaldo"]')])
                  if (el.matches('[data-message="respaldo"]')) drawn.push(el.textContent?.trim() ?? '');
        }).observe(document, { childList: true, subtree: true });
      });
      /** @type {Promise<unknown>} */
      let reloaded;
      if (scheme === 'light') {
        await page.locator('[data-subtab="auto"]').click();
        await page.locator(`li[data-archivo="${archivo}"] button`).click();
        reloaded = page.waitForEvent('load');
        await page.locator('[data-dialog="restaurar"] .yes').click();
      } else {
        await chooseImport(page, 'todo.json', JSON.stringify(doc));
        reloaded = page.waitForEvent('load');
        await page.locator('[data-modo="reemplazar"]').click();
      }
      await reloaded;
      const loads = await page.evaluate(() => performance.getEntriesByType('navigation').map((e) => e.toJSON().type));
      assert.deepEqual(loads, ['reload']);
      await page.locator('.atab[data-tab="datos"][aria-selected="true"]').waitFor();
      const subTab = scheme === 'light' ? 'auto' : 'manual';
      await page.locator(`[data-subtab="${subTab}"][aria-selected="true"]`).waitFor();
      const line = message(page);
      await inView(line);
      assert.equal((await line.textContent())?.trim(), told);
      await assertWarning(line, scheme);
      assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__resultLinesDrawn), [told]);
      await shoot(page, 'restaurado', scheme);
      // Told on the file backup's sub-tab too, beside the last-sync line.
      if (subTab === 'auto') await page.locator('[data-subtab="manual"]').click();
      await page
        .locator('[data-line="ultimo-sync"]', { hasText: /^Last sync: .+ — 1 task, 1 item left out$/ })
        .waitFor();
      assert.equal(await countOnce(message(page).filter({ hasText: told }), 1), 1);
      const texts = await taskTexts(here);
      assert.ok(texts.includes(kept) && !texts.includes('Mal guardada'), texts.join(', '));

      // Gone once the person has moved to another tab, and on a later visit.
      await page.locator('.atab[data-tab="general"]').click();
      await page.locator('.datos-tab').waitFor({ state: 'detached' });
      await page.locator('.atab[data-tab="datos"]').click();
      await page.locator('[data-line="ultimo-sync"]').waitFor();
      assert.equal(await countOnce(message(page), 0), 0);
      await page.goto(here.origin + '/ajustes');
      await page.locator('.atab[data-tab="general"][aria-selected="true"]').waitFor();
      await page.locator('.atab[data-tab="datos"]').click();
      await page.locator('[data-line="ultimo-sync"]').waitFor();
      assert.equal(await countOnce(message(page), 0), 0);
      await page.close();
    }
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
    await pickImport(page, 'notas.json', '{"notes": []}');
    await inView(errorLine(page));
    await shoot(page, 'rechazado', 'dark');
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
