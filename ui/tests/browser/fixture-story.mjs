// The small mountain-shaped story of the journey's own tests as the text of
// a story file: its TypeScript module bundled in memory with the interface's
// own esbuild. Run as a script, it prints that text.
//
//   node tests/browser/fixture-story.mjs
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import * as esbuild from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));

/** @returns {Promise<() => Record<string, unknown>>} */
async function loadFixture() {
  const bundle = await esbuild.build({
    stdin: {
      contents: "export { fixtureSource } from './fixture';",
      resolveDir: join(here, '../../story/journey'),
      loader: 'ts',
    },
    bundle: true,
    format: 'esm',
    platform: 'node',
    write: false,
  });
  const dir = mkdtempSync(join(tmpdir(), 'nuvel-fixture-story-'));
  try {
    const file = join(dir, 'fixture.mjs');
    writeFileSync(file, bundle.outputFiles[0].text);
    return (await import(pathToFileURL(file).href)).fixtureSource;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * The story's source, changed by `change` when given.
 * @param {(source: Record<string, any>) => void} [change]
 */
export async function fixtureStorySource(change) {
  const source = (await loadFixture())();
  change?.(source);
  return source;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  process.stdout.write(JSON.stringify(await fixtureStorySource()));
}
