// The JavaScript the built interface loads before its first screen, in
// bytes as the program embeds them (Brotli, best quality) and as they are:
// the page shell's scripts (index.html's module preloads and what they
// import), then every script the page fetches until Inicio is interactive in
// Debian's headless Chromium against the dev host; the largest chunk's share
// and the languages whose text tables ride along.
//
//   node bench/first_load.mjs INTERFACE_DIR [DEVHOST]
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, posix } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';

const [interfaceDir, devhostPath] = process.argv.slice(2);
if (!interfaceDir) {
  console.error('usage: node bench/first_load.mjs INTERFACE_DIR [DEVHOST]');
  process.exit(2);
}
const ui = fileURLToPath(new URL('../ui/', import.meta.url));
const GOAL_KB = 100;

const brotli = (bytes) =>
  brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_TEXT
    }
  }).length;

const fileOf = (path) => join(interfaceDir, path.replace(/^\//, ''));

// "/_app/..." paths: index.html's module preloads and the static imports
// reachable from them.
function shellScripts() {
  const html = readFileSync(join(interfaceDir, 'index.html'), 'utf8');
  const todo = [...html.matchAll(/<link[^>]+href="([^"]+\.js)"[^>]*rel="modulepreload"/g)].map((m) => m[1]);
  todo.push(...[...html.matchAll(/import\(\s*"([^"]+\.js)"\s*\)/g)].map((m) => m[1]));
  const seen = new Set();
  while (todo.length) {
    const path = todo.pop();
    if (seen.has(path) || !existsSync(fileOf(path))) continue;
    seen.add(path);
    const code = readFileSync(fileOf(path), 'utf8');
    // Static imports only ("from" and bare "import"); import(...) loads later.
    for (const m of code.matchAll(/(?:\bfrom|\bimport)\s*["']([^"']+\.js)["']/g))
      todo.push(m[1].startsWith('.') ? posix.join(posix.dirname(path), m[1]) : m[1]);
  }
  return [...seen];
}

// Every script the page fetches until Inicio is interactive: its frame is
// there, no call is in flight, and nothing new has loaded for a second.
async function loadedScripts() {
  const { chromium } = createRequire(join(ui, 'package.json'))('playwright-core');
  const scratch = mkdtempSync(join(tmpdir(), 'nuvel-first-load-'));
  const child = spawn(devhostPath, ['--data-dir', join(scratch, 'data'), '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const origin = await new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error('nuvel-devhost did not start within 20 s')), 20_000);
      child.stdout.on('data', (chunk) => {
        out += chunk;
        const found = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)\//);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.on('exit', (code) => reject(new Error(`nuvel-devhost ended with status ${code}`)));
    });
    const browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
      env: { ...process.env, XDG_CONFIG_HOME: join(scratch, 'xdg'), HOME: scratch }
    });
    try {
      const page = await browser.newPage({ locale: 'en-US', viewport: { width: 600, height: 760 } });
      const scripts = new Set();
      let last = Date.now();
      page.on('response', (r) => {
        const path = new URL(r.url()).pathname;
        if (r.request().resourceType() === 'script' || path.endsWith('.js')) {
          scripts.add(path);
          last = Date.now();
        }
      });
      await page.goto(origin + '/');
      await page.locator('main[data-screen="vuro"]').waitFor({ timeout: 60_000 });
      while (Date.now() - last < 1000) await page.waitForTimeout(200);
      return [...scripts];
    } finally {
      await browser.close();
    }
  } finally {
    child.kill();
    rmSync(scratch, { recursive: true, force: true });
  }
}

// The languages whose text tables a script holds, known by one long text of
// each (the bundler may write non-ASCII characters as \u escapes).
function languagesIn(paths) {
  const code = paths
    .map((p) => readFileSync(fileOf(p), 'utf8'))
    .join('\n')
    .replace(/\\u([0-9a-fA-F]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  const textsDir = join(ui, 'shell', 'texts');
  return ['es', 'en', 'pt', 'fr', 'de', 'ja', 'ko'].filter((lang) => {
    const file = join(textsDir, lang + '.json');
    return existsSync(file) && code.includes(JSON.parse(readFileSync(file, 'utf8')).diario_empty);
  });
}

function report(label, paths) {
  const files = paths
    .filter((p) => existsSync(fileOf(p)))
    .map((p) => {
      const bytes = readFileSync(fileOf(p));
      return { path: p, raw: bytes.length, br: brotli(bytes) };
    })
    .sort((a, b) => b.br - a.br);
  const br = files.reduce((s, f) => s + f.br, 0);
  const raw = files.reduce((s, f) => s + f.raw, 0);
  const top = files[0];
  console.log(`${label}: ${files.length} scripts, ${(br / 1024).toFixed(1)} KB Brotli (${(raw / 1024).toFixed(1)} KB as built), ` +
    `${(br / 1024 / GOAL_KB).toFixed(2)}x the ${GOAL_KB} KB goal`);
  if (top)
    console.log(`  largest chunk ${posix.basename(top.path)}: ${(top.br / 1024).toFixed(1)} KB Brotli, ` +
      `${((100 * top.br) / br).toFixed(0)}% of it; the next: ` +
      files.slice(1, 4).map((f) => `${posix.basename(f.path)} ${(f.br / 1024).toFixed(1)} KB`).join(', '));
  const langs = languagesIn(files.map((f) => f.path));
  console.log(`  text tables of ${langs.length} languages (${langs.join(' ')})` +
    (top ? `, of them in the largest chunk: ${languagesIn([top.path]).length}` : ''));
}

report("the page shell's scripts", shellScripts());
if (!devhostPath || !existsSync(devhostPath) || !existsSync('/usr/bin/chromium')) {
  console.log('the scripts loaded for Inicio: skipped, no dev host or no /usr/bin/chromium');
} else {
  report('the scripts loaded for Inicio', await loadedScripts());
}
