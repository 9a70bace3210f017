// The journey walk of the interface against a bare loop that only builds and
// hashes as many node keys as the walk builds nodes: what naming, pricing and
// walking a node costs on top of its hash. The TypeScript modules are bundled
// in memory with the interface's own esbuild and run in plain Node.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ui = fileURLToPath(new URL('../ui/', import.meta.url));
const esbuild = createRequire(join(ui, 'package.json'))('esbuild');

const bundle = await esbuild.build({
  stdin: {
    contents: [
      "export { walkViaje } from './walk';",
      "export { viajeHash } from './rng';",
      "export { nodeKey } from './naming';",
      "export { fixtureStory } from './fixture';"
    ].join('\n'),
    resolveDir: join(ui, 'story', 'journey'),
    loader: 'ts'
  },
  bundle: true,
  format: 'esm',
  platform: 'node',
  write: false
});
const dir = mkdtempSync(join(tmpdir(), 'nuvel-journey-bench-'));
const file = join(dir, 'journey.mjs');
writeFileSync(file, bundle.outputFiles[0].text);
const { walkViaje, viajeHash, nodeKey, fixtureStory } = await import(pathToFileURL(file).href);
rmSync(dir, { recursive: true, force: true });

// The time of one call, in microseconds: the best batch of those run for
// about 0.2 s after as long a warm-up (the optimising compiler takes its
// time). The best rather than the median, so that a machine busy with other
// work moves the figure less.
function time(fn) {
  let sink = 0;
  for (const warm = performance.now() + 200; performance.now() < warm; ) sink += fn();
  const samples = [];
  const until = performance.now() + 200;
  while (performance.now() < until || samples.length < 15) {
    const start = performance.now();
    for (let k = 0; k < 5; k++) sink += fn();
    samples.push(((performance.now() - start) * 1000) / 5);
  }
  samples.sort((a, b) => a - b);
  if (sink === -1) console.log(sink);
  return samples[0];
}

const story = fixtureStory();
const inputs = {
  seed: 1,
  level: 20,
  logros: [],
  nivelBase: 1,
  variables: {},
  oscuro: false,
  caminos: { 9: 'creek' },
  pasos: 10000
};
const nodes = walkViaje(story, inputs, 3).recorridos;
const baseline = time(() => {
  let h = 0;
  for (let i = 0; i < nodes; i++) h ^= viajeHash(nodeKey(inputs.seed, story.id, i));
  return h;
});
console.log(`baseline: ${nodes} node keys built and hashed  ${baseline.toFixed(1)} us`);
for (const [label, visible] of [
  ['3 visible', 3],
  ['unlimited', Infinity]
]) {
  const walk = time(() => walkViaje(story, inputs, visible).visibles.length);
  console.log(
    `walkViaje 10,000 steps, ${nodes} nodes, ${label}  ${walk.toFixed(1)} us  ratio ${(walk / baseline).toFixed(1)}`
  );
}
