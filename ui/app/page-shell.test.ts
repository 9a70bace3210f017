import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { overBudget, shellScripts } from '../scripts/page-shell.mjs';

// A built page shell in small: the page preloads the entry, which imports a
// chunk statically (by a relative and by an absolute path) and loads a large
// one dynamically.
const dir = mkdtempSync(join(tmpdir(), 'nuvel-page-shell-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));
mkdirSync(join(dir, '_app/immutable/chunks'), { recursive: true });
mkdirSync(join(dir, '_app/immutable/entry'), { recursive: true });
const filler = (n: number) => Array.from({ length: n }, (_, i) => `v${i * 7919}`).join(',');
const files: Record<string, string> = {
  'index.html':
    '<link href="/_app/immutable/entry/start.js" rel="modulepreload">' +
    '<script>import("/_app/immutable/entry/app.js")</script>',
  '_app/immutable/entry/start.js': 'import{a}from"../chunks/shared.js";import"/_app/immutable/chunks/side.js";',
  '_app/immutable/entry/app.js': 'import{b}from"../chunks/shared.js";const l=()=>import("../chunks/later.js");',
  '_app/immutable/chunks/shared.js': `export const a=[${filler(400)}];`,
  '_app/immutable/chunks/side.js': 'console.log(1);',
  '_app/immutable/chunks/later.js': `export const c=[${filler(4000)}];`,
};
for (const [path, text] of Object.entries(files)) writeFileSync(join(dir, path), text);

describe('the page shell', () => {
  it('counts the preloads and their static imports, once each, and not what loads later', () => {
    const paths = shellScripts(dir).map((s) => s.path);
    expect(paths.sort()).toEqual([
      '/_app/immutable/chunks/shared.js',
      '/_app/immutable/chunks/side.js',
      '/_app/immutable/entry/app.js',
      '/_app/immutable/entry/start.js',
    ]);
  });

  it('fails over its budget naming the largest scripts, largest first', () => {
    const scripts = shellScripts(dir);
    const total = scripts.reduce((s, f) => s + f.br, 0);
    expect(scripts[0].path).toBe('/_app/immutable/chunks/shared.js');
    expect(overBudget(scripts, total)).toBeNull();
    const message = overBudget(scripts, total - 1);
    expect(message).toMatch(/over their budget/);
    expect(message).toMatch(/the largest: shared\.js .* KB, /);
  });
});
