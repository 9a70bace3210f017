// What the story scene costs the page's main thread: script time per second
// over 10 s on Inicio in Debian's headless Chromium against the dev host,
// with the scene idle (the hiker walking on the frame clock, the hills
// scrolling) and with an event flying, against the same page with a story
// that has no scene (the bare baseline, measured in the same run).
//
//   node bench/scene.mjs DEVHOST      (NUVEL_BENCH_QUICK=1: one round)
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { CHROMIUM_ARGS, startDevhost } from './devhost.mjs';

const [devhostPath] = process.argv.slice(2);
if (!devhostPath) {
  console.error('usage: node bench/scene.mjs DEVHOST');
  process.exit(2);
}
const ui = fileURLToPath(new URL('../ui/', import.meta.url));
const { chromium } = createRequire(join(ui, 'package.json'))('playwright-core');
const { sceneStorySource } = await import(pathToFileURL(join(ui, 'tests/browser/scene-story.mjs')).href);
const quick = !!process.env.NUVEL_BENCH_QUICK && process.env.NUVEL_BENCH_QUICK !== '0';
const ROUNDS = quick ? 1 : 3;
const WINDOW_MS = 10_000;


const scratch = mkdtempSync(join(tmpdir(), 'nuvel-scene-bench-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

const { child, origin } = await startDevhost(devhostPath, join(scratch, 'data'));
const call = async (name, args) => {
  const reply = await (await fetch(`${origin}/__invoke/${name}`, { method: 'POST', body: JSON.stringify(args) })).json();
  if (!('ok' in reply)) throw new Error(`${name} failed: ${reply.err}`);
  return reply.ok;
};
const useStory = async (withScene) =>
  call('set_setting', { key: 'temas_externos', value: JSON.stringify([JSON.stringify(await sceneStorySource(withScene))]) });

await call('set_setting', { key: 'tema_idioma', value: 'en' });
// Between two anchors: the hiker walks and the hills scroll.
await call('set_setting', { key: 'viaje_pasos_montana', value: '20' });

mkdirSync(join(scratch, 'xdg'), { recursive: true });
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: CHROMIUM_ARGS,
  env: { ...process.env, XDG_CONFIG_HOME: join(scratch, 'xdg'), HOME: scratch }
});

// Script time (ms) per second of the page over the window.
async function scriptPerSecond(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const read = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'ScriptDuration').value;
  };
  const before = await read();
  const started = Date.now();
  await page.waitForTimeout(WINDOW_MS);
  const spent = (await read()) - before;
  return (spent * 1000) / ((Date.now() - started) / 1000);
}

async function measure(kind) {
  await useStory(kind !== 'bare');
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 600, height: 760 } });
  const page = await context.newPage();
  try {
    if (kind === 'event') await page.clock.install();
    await page.goto(origin + '/');
    await page.locator('main[data-screen="vuro"]').waitFor();
    if (kind !== 'bare') await page.locator('.escena.visible [data-pieza="colinas"]').waitFor();
    else await page.waitForTimeout(1500);
    if (kind === 'event') {
      // The first event comes 30 to 90 s in: the page's clock is moved on
      // until it flies (a key press now and then keeps the ambient pause
      // away), then runs as usual.
      for (let s = 0; s < 95 && (await page.locator('.escena-toque .evento').count()) === 0; s += 5) {
        await page.keyboard.press('Shift');
        await page.clock.fastForward(5_000);
      }
      await page.locator('.escena-toque .evento').waitFor();
      await page.clock.resume();
    }
    const ms = await scriptPerSecond(page);
    if (kind === 'event' && (await page.locator('.escena-toque .evento').count()) === 0) throw new Error('the event ended early');
    return ms;
  } finally {
    await context.close();
  }
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const results = { bare: [], idle: [], event: [] };
const load = [loadavg()[0]];
try {
  for (let round = 0; round < ROUNDS; round++) {
    for (const kind of ['bare', 'idle', 'event']) results[kind].push(await measure(kind));
    load.push(loadavg()[0]);
    console.log(
      `round ${round + 1}  no scene ${results.bare[round].toFixed(2)} ms/s, scene idle ${results.idle[round].toFixed(2)} ms/s, ` +
        `event flying ${results.event[round].toFixed(2)} ms/s`
    );
  }
} finally {
  await browser.close();
  child.kill();
}

const bare = median(results.bare);
console.log(`\nscript time per second over ${WINDOW_MS / 1000} s, median of ${ROUNDS} (load average ${Math.min(...load).toFixed(1)}-${Math.max(...load).toFixed(1)})`);
for (const [label, kind] of [
  ['Inicio, story without a scene', 'bare'],
  ['Inicio, scene idle', 'idle'],
  ['Inicio, scene with an event flying', 'event']
]) {
  const v = median(results[kind]);
  const ratio = kind === 'bare' ? '' : bare > 0 ? `${(v / bare).toFixed(2)}x` : '-';
  console.log(`${label.padEnd(38)} ${(v.toFixed(2) + ' ms/s').padStart(12)} ${ratio.padStart(8)}`);
}
