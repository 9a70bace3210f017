import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

// The page template's one script of its own, which sets the system's scheme
// before anything loads: the policy names its hash beside SvelteKit's, so it
// runs wherever the policy stands.
const template = readFileSync(new URL('./app/app.html', import.meta.url), 'utf8');
const schemeScript = template.split('<script>')[1]?.split('</script>')[0];
if (schemeScript === undefined) throw new Error('app/app.html: the scheme script is missing');
/** @type {`sha256-${string}`} */
const schemeScriptHash = `sha256-${createHash('sha256').update(schemeScript).digest('base64')}`;

// Each native build tree names its own output folder.
const pages = process.env.NUVEL_UI_OUT || 'build';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  // Every component in runes mode, also one that declares no state of its
  // own: a legacy-mode component brings the legacy runtime into the page.
  compilerOptions: { runes: true },
  kit: {
    // One page shell answers every route; the router picks the screen in the web view.
    adapter: adapter({ pages, assets: pages, fallback: 'index.html', precompress: false, strict: true }),
    paths: { base: '', relative: false },
    // The page loads nothing from elsewhere, whatever a stored colour, a
    // synced row or a story manages to put into a style or an image: its own
    // origin (app://main in the desktop window, the dev host's loopback
    // address in a browser) and data addresses, nothing else. The policy is a
    // meta tag carrying the hashes of SvelteKit's inline start script and of
    // the template's scheme script, so the hosts send no policy of their own
    // (a second one would also apply).
    // Svelte writes inline styles; no script comes from a data address.
    csp: {
      mode: 'hash',
      directives: {
        'default-src': ['self'],
        'script-src': ['self', schemeScriptHash],
        'style-src': ['self', 'unsafe-inline', 'data:'],
        'img-src': ['self', 'data:'],
        'font-src': ['self', 'data:'],
        'connect-src': ['self', 'data:'],
        'object-src': ['none'],
        'base-uri': ['self'],
        'form-action': ['self'],
      },
    },
    // Three layers, each importing only from those below it: `base` (the
    // native call, the texts and their tables, settings helpers, the clock,
    // the shared state), the features `story` below `planning` below
    // `settings`, and `app` on top (routes, the root frame, the page template
    // and hooks). SvelteKit's `$lib` is the base. app/layers.test.ts holds
    // every import to that order.
    files: {
      assets: 'static',
      lib: 'base',
      routes: 'app/routes',
      params: 'app/params',
      appTemplate: 'app/app.html',
      errorTemplate: 'app/error.html',
      hooks: { client: 'app/hooks.client', server: 'app/hooks.server', universal: 'app/hooks' },
      serviceWorker: 'app/service-worker',
    },
    // Nothing imports the top, so it has no alias (and `$app` is SvelteKit's).
    alias: {
      $base: 'base',
      $story: 'story',
      $planning: 'planning',
      $settings: 'settings',
    },
    // The type check covers every interface folder, tests included, not only
    // what the routes import.
    typescript: {
      config: (tsconfig) => {
        for (const folder of ['story', 'planning', 'settings', 'app']) {
          tsconfig.include.push(`../${folder}/**/*.js`, `../${folder}/**/*.ts`, `../${folder}/**/*.svelte`);
        }
      },
    },
  },
};

export default config;
