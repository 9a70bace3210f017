import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vite';

// `npm run dev` serves the interface with live reloading and hands the calls
// to a dev host started beside it (nuvel-devhost --port 1421 by default).
const devhost = process.env.NUVEL_DEVHOST || 'http://127.0.0.1:1421';

export default defineConfig({
  plugins: [sveltekit()],
  server: {
    port: 1420,
    strictPort: true,
    proxy: { '/__invoke': devhost, '/__plugin': devhost, '/__test': devhost }
  },
  build: { chunkSizeWarningLimit: 1024 },
  test: {
    include: ['{shell,planning,story,settings}/**/*.test.ts'],
    environment: 'node'
  }
});
