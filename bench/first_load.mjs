// What the first screen costs: every script the page fetches until Inicio is
// interactive, in bytes as the program embeds them (Brotli, best quality),
// the languages whose interface tables and story texts ride along, the
// drawings fetched, and the first contentful paint beside a bare page of the
// same origin, in Debian's headless Chromium against the dev host with a
// fresh data folder.
//
//   node bench/first_load.mjs INTERFACE_DIR [DEVHOST] [--lang CODE] [--runs N] [--list]
//
// --lang stores that interface language before the page loads (the default
// follows the browser's en-US); --list names every script with its size.
// Without a dev host or /usr/bin/chromium it reports only the page shell's
// scripts (index.html's module preloads and their static imports).
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { brotliSize as brotli, kb, shellScripts } from '../ui/scripts/page-shell.mjs';
import { startDevhost } from './devhost.mjs';

const { values: opts, positionals } = parseArgs({
  allowPositionals: true,
  options: { lang: { type: 'string' }, runs: { type: 'string', default: '7' }, list: { type: 'boolean' } }
});
const [interfaceDir, devhostPath] = positionals;
if (!interfaceDir) {
  console.error('usage: node bench/first_load.mjs INTERFACE_DIR [DEVHOST] [--lang CODE] [--runs N] [--list]');
  process.exit(2);
}
const ui = fileURLToPath(new URL('../ui/', import.meta.url));
const GOAL_KB = 100;
const LANGUAGES = ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'];

const median = (/** @type {number[]} */ xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A text that only one table or story text module holds, known in the built
// scripts (the bundler may write non-ASCII characters as \u escapes).
function markers() {
  /** @type {[label: string, text: string][]} */
  const found = [];
  for (const lang of LANGUAGES) {
    found.push([`interface ${lang}`, JSON.parse(readFileSync(join(ui, 'base/texts', lang + '.json'), 'utf8')).diario_empty]);
  }
  const stories = join(ui, 'story/builtin');
  for (const story of readdirSync(stories)) {
    for (const lang of LANGUAGES) {
      const file = join(stories, story, 'texts', lang + '.ts');
      if (!existsSync(file)) continue;
      const literal = readFileSync(file, 'utf8').match(/'([^'\\\n]{30,})'/);
      if (literal) found.push([`${story} ${lang}`, literal[1]]);
    }
  }
  return found;
}

const shell = shellScripts(interfaceDir);
console.log(`the page shell's scripts: ${shell.length}, ${kb(shell.reduce((s, f) => s + f.br, 0))} Brotli`);
if (!devhostPath || !existsSync(devhostPath) || !existsSync('/usr/bin/chromium')) {
  console.log('the scripts loaded for Inicio: skipped, no dev host or no /usr/bin/chromium');
  process.exit(0);
}

const tmp = mkdtempSync(join(tmpdir(), 'nuvel-first-load-'));
const started = await startDevhost(devhostPath, join(tmp, 'data'));
const host = { origin: started.origin, stop: () => started.child.kill() };
const { chromium } = createRequire(join(ui, 'package.json'))('playwright-core');
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
  env: { ...process.env, XDG_CONFIG_HOME: join(tmp, 'xdg'), HOME: tmp }
});
try {
  if (opts.lang) {
    await fetch(`${host.origin}/__invoke/set_setting`, { method: 'POST', body: JSON.stringify({ key: 'tema_idioma', value: opts.lang }) });
  }
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 600, height: 760 } });
  // A page of one line, served from the same origin: the floor of a paint.
  await context.route(host.origin + '/__bare', (route) =>
    route.fulfill({ contentType: 'text/html', body: '<!doctype html><p>Nuvel</p>' })
  );

  /** @param {string} path */
  async function load(path) {
    const page = await context.newPage();
    /** @type {Set<string>} */
    const scripts = new Set();
    /** @type {Set<string>} */
    const drawings = new Set();
    let last = Date.now();
    page.on('response', (/** @type {any} */ r) => {
      const url = new URL(r.url());
      if (url.pathname.endsWith('.js')) scripts.add(url.pathname);
      else if (url.pathname.endsWith('.svg')) drawings.add(url.pathname);
      else return;
      last = Date.now();
    });
    await page.goto(host.origin + path);
    if (path === '/') {
      await page.locator('main[data-screen="vuro"]').waitFor({ timeout: 60_000 });
      while (Date.now() - last < 1000) await page.waitForTimeout(100);
    }
    const paint = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const seen = performance.getEntriesByName('first-contentful-paint');
          if (seen.length) return resolve(seen[0].startTime);
          new PerformanceObserver((list) => resolve(list.getEntries()[0].startTime)).observe({ type: 'paint', buffered: true });
        })
    );
    await page.close();
    return { scripts: [...scripts], drawings: [...drawings], paint: /** @type {number} */ (paint) };
  }

  const first = await load('/');
  const files = first.scripts
    .map((path) => ({ path, bytes: readFileSync(join(interfaceDir, path)) }))
    .map((f) => ({ ...f, br: brotli(f.bytes) }))
    .sort((a, b) => b.br - a.br);
  const total = files.reduce((s, f) => s + f.br, 0);
  const raw = files.reduce((s, f) => s + f.bytes.length, 0);
  console.log(`first screen${opts.lang ? ` in ${opts.lang}` : ''}: ${files.length} scripts, ${kb(total)} Brotli ` +
    `(${kb(raw)} as built), ${(total / 1024 / GOAL_KB).toFixed(2)}x the ${GOAL_KB} KB goal`);
  const shown = opts.list ? files : files.slice(0, 4);
  console.log('  largest: ' + shown.map((f) => `${f.path.split('/').pop()} ${kb(f.br)}`).join(', '));
  const code = files
    .map((f) => f.bytes.toString('utf8'))
    .join('\n')
    .replace(/\\u([0-9a-fA-F]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  const held = markers().filter(([, text]) => code.includes(text)).map(([label]) => label);
  console.log(`  texts aboard: ${held.join(', ') || 'none found'}`);
  console.log(`  drawings fetched: ${first.drawings.map((p) => p.split('/').pop()).join(', ') || 'none'}`);

  // Warm loads, alternating, so both share the machine's load.
  const runs = Math.max(1, Number(opts.runs));
  /** @type {number[]} */
  const app = [];
  /** @type {number[]} */
  const bare = [];
  for (let i = 0; i < runs; i++) {
    app.push((await load('/')).paint);
    bare.push((await load('/__bare')).paint);
  }
  console.log(`  first contentful paint: ${median(app).toFixed(0)} ms vs ${median(bare).toFixed(0)} ms for a bare page ` +
    `(${(median(app) / median(bare)).toFixed(2)}x, median of ${runs})`);
} finally {
  await browser.close();
  host.stop();
  rmSync(tmp, { recursive: true, force: true });
}
