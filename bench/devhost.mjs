// Chromium's switches, as the browser tests start it (ui/tests/browser/harness.mjs).
export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync'
];

// Starts nuvel-devhost on a free loopback port over a data folder, for the
// browser benchmarks; answers the child and its origin once it listens.
import { spawn } from 'node:child_process';

/**
 * @param {string} devhostPath
 * @param {string} dataDir
 * @returns {Promise<{ child: import('node:child_process').ChildProcess, origin: string }>}
 */
export function startDevhost(devhostPath, dataDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(devhostPath, ['--data-dir', dataDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => reject(new Error('nuvel-devhost did not start within 20 s')), 20_000);
    let out = '';
    child.stdout?.on('data', (chunk) => {
      out += chunk;
      const found = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)\//);
      if (found) {
        clearTimeout(timer);
        resolve({ child, origin: found[1] });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`nuvel-devhost ended with status ${code}`));
    });
  });
}
