import { sveltekit } from '@sveltejs/kit/vite';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

// `npm run dev` serves the interface with live reloading and hands the calls
// to a dev host started beside it (nuvel-devhost --port 1421 by default).
const devhost = process.env.NUVEL_DEVHOST || 'http://127.0.0.1:1421';

// The build line of Ajustes: version, source revision ("+" when the tree had
// uncommitted changes) and the local time of the build.
function buildInfo() {
  const cwd = fileURLToPath(new URL('.', import.meta.url));
  /** @param {string[]} args */
  const git = (...args) => execFileSync('git', args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  let revision = 'unknown';
  try {
    revision = git('rev-parse', '--short=7', 'HEAD').trim();
    try {
      git('diff', '--quiet', 'HEAD');
    } catch {
      revision += '+';
    }
  } catch {
    // Not built from a git checkout.
  }
  /** @param {number} n */
  const two = (n) => String(n).padStart(2, '0');
  const d = new Date();
  const time = `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
  const { version } = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8'));
  return { version, revision, time };
}

// The built-in stories' large drawings stay files, loaded by address only when
// shown; Vite would otherwise inline the small ones into the script as data
// addresses. Everything else keeps Vite's default (undefined).
const BUILTIN_ART = /[\\/]story[\\/]builtin[\\/][^\\/]+[\\/]art[\\/]/;
/** @param {string} file */
const assetsInlineLimit = (file) => (BUILTIN_ART.test(file) ? false : undefined);

// The page's first screen (the root layout with Inicio) in two scripts: the
// runtime it runs on (Svelte and SvelteKit) and every module of ours that the
// root layout and Inicio import statically, instead of the dozens of pieces
// Rollup cuts by which routes share what. Brotli compresses each script as a
// whole, so a few large ones are much smaller than many small ones, and every
// route loads the root layout's anyway. What the other routes alone import
// and whatever is imported dynamically keep Rollup's own chunks.
const UI = fileURLToPath(new URL('.', import.meta.url));
const FIRST_SCREEN = ['+layout.svelte', '+layout.ts', '+error.svelte', '+page.svelte'].map(
  (f) => UI + 'app/routes/' + f,
);
const RUNTIME = /[\\/]node_modules[\\/](svelte|@sveltejs[\\/]kit|clsx)[\\/]/;
// SvelteKit's start-up scripts; its routes' nodes are entries too.
const KIT_ENTRY =
  /[\\/]\.svelte-kit[\\/]generated[\\/]client-optimized[\\/]app\.js$|[\\/]@sveltejs[\\/]kit[\\/]src[\\/]runtime[\\/]client[\\/]entry\.js$/;
/** @param {string} id */
const ours = (id) => id.startsWith(UI) && !/^(node_modules|\.svelte-kit)[\\/]/.test(id.slice(UI.length));

/** @returns {import('vite').Plugin} */
function firstScreenChunks() {
  /** @type {Set<string> | null} */
  let first = null;
  /** @type {import('rollup').GetManualChunk} */
  const manualChunks = (id, { getModuleIds, getModuleInfo }) => {
    if (first === null) {
      first = new Set();
      const todo = [...FIRST_SCREEN, ...[...getModuleIds()].filter((m) => KIT_ENTRY.test(m))];
      for (let m = todo.pop(); m !== undefined; m = todo.pop()) {
        const info = first.has(m) ? null : getModuleInfo(m);
        if (!info) continue;
        first.add(m);
        todo.push(...info.importedIds);
      }
    }
    // The routes' own modules and SvelteKit's entries stay as SvelteKit cuts them.
    if (!first.has(id) || FIRST_SCREEN.includes(id) || KIT_ENTRY.test(id)) return undefined;
    if (RUNTIME.test(id)) return 'runtime';
    return ours(id) ? 'first' : undefined;
  };
  return {
    name: 'nuvel-first-screen-chunks',
    buildStart: () => void (first = null),
    config: (_, env) => (env.isSsrBuild ? undefined : { build: { rollupOptions: { output: { manualChunks } } } }),
  };
}

export default defineConfig({
  plugins: [sveltekit(), firstScreenChunks()],
  define: { __NUVEL_BUILD__: JSON.stringify(buildInfo()) },
  server: {
    port: 1420,
    strictPort: true,
    proxy: { '/__invoke': devhost, '/__plugin': devhost, '/__test': devhost },
  },
  build: { chunkSizeWarningLimit: 1024, assetsInlineLimit },
  // The text tables as one JSON text each, parsed at once: smaller and
  // quicker to start than a module of named exports.
  json: { stringify: true, namedExports: false },
  test: {
    include: ['{base,story,planning,settings,app}/**/*.test.ts'],
    setupFiles: ['base/texts/test-setup.ts'],
    environment: 'node',
    // A test's own limit is there to end one that hangs, not to time it: on a
    // loaded machine the tests that walk every table or a whole journey take
    // many times their usual second. The runner's limit for the run stays above.
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
