import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vite';

export default defineConfig({
  plugins: [sveltekit()],
  server: { port: 1420, strictPort: true },
  build: { chunkSizeWarningLimit: 1024 },
  test: {
    include: ['{shell,planning,story,settings}/**/*.test.ts'],
    environment: 'node'
  }
});
