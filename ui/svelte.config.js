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
    files: {
      assets: 'static',
      lib: 'shell',
      routes: 'shell/routes',
      params: 'shell/params',
      appTemplate: 'shell/app.html',
      errorTemplate: 'shell/error.html',
      hooks: { client: 'shell/hooks.client', server: 'shell/hooks.server', universal: 'shell/hooks' },
      serviceWorker: 'shell/service-worker'
    },
    alias: {
      $shell: 'shell',
      $planning: 'planning',
      $story: 'story',
      $settings: 'settings'
    },
    // The type check covers every interface folder, tests included, not only
    // what the routes import.
    typescript: {
      config: (tsconfig) => {
        for (const folder of ['planning', 'story', 'settings']) {
          tsconfig.include.push(`../${folder}/**/*.js`, `../${folder}/**/*.ts`, `../${folder}/**/*.svelte`);
        }
      }
    }
  }
};

export default config;
