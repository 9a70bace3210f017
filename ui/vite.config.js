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

export default defineConfig({
  plugins: [sveltekit()],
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
  },
});
