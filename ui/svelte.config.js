import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

// Each native build tree names its own output folder.
const pages = process.env.NUVEL_UI_OUT || 'build';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    // One page shell answers every route; the router picks the screen in the web view.
    adapter: adapter({ pages, assets: pages, fallback: 'index.html', precompress: false, strict: true }),
    paths: { base: '', relative: false },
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
      serviceWorker: 'app/service-worker'
    },
    // Nothing imports the top, so it has no alias (and `$app` is SvelteKit's).
    alias: {
      $base: 'base',
      $story: 'story',
      $planning: 'planning',
      $settings: 'settings'
    },
    // The type check covers every interface folder, tests included, not only
    // what the routes import.
    typescript: {
      config: (tsconfig) => {
        for (const folder of ['story', 'planning', 'settings', 'app']) {
          tsconfig.include.push(`../${folder}/**/*.js`, `../${folder}/**/*.ts`, `../${folder}/**/*.svelte`);
        }
      }
    }
  }
};

export default config;
