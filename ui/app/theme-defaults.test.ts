// Each theme colour has one default, in the page shell's styles, under the
// values the story engine writes on the root element. A component that gave a
// property its own colour as a fallback would show that colour only where the
// shell had none, and differently from every other component; so components
// read theme properties alone, and every one they read has its default.

import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { LAYERS } from './testing';

const UI_DIR = fileURLToPath(new URL('..', import.meta.url));
const SHELL = 'app/app.html';
const STYLED = /\.(svelte|css|html|ts|js|mjs)$/;

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path);
    return STYLED.test(entry.name) && !entry.name.endsWith('.test.ts') ? [path] : [];
  });
}

// The interface's files that can carry a style, relative to ui/, the shell aside.
function styledFiles(): { path: string; text: string }[] {
  return [...LAYERS, 'tests']
    .flatMap((folder) => filesUnder(join(UI_DIR, folder)))
    .map((file) => ({ path: relative(UI_DIR, file).split('\\').join('/'), text: readFileSync(file, 'utf8') }))
    .filter((f) => f.path !== SHELL);
}

const lineAt = (text: string, index: number) => text.slice(0, index).split('\n').length;

// A colour as a fallback: a hex, a colour function or a plain white or black.
// `transparent` stays allowed: a layer that draws nothing unless a story says.
const COLOUR_FALLBACK =
  /var\(\s*(--[\w-]+)\s*,\s*(?:#|(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch|color|color-mix)\(|(?:white|black)\b)/g;
const READ_ALONE = /var\(\s*(--(?:tema|app)-[\w-]+)\s*\)/g;

// The declarations of the shell's rules for one selector, in order.
function shellDeclarations(selector: string): string[] {
  const html = readFileSync(join(UI_DIR, SHELL), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
  const names: string[] = [];
  for (const block of html.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    if (block[1].trim() !== selector) continue;
    for (const d of block[2].matchAll(/(--[\w-]+)\s*:/g)) names.push(d[1]);
  }
  return names;
}

describe('theme colours', () => {
  const files = styledFiles();
  const light = shellDeclarations(':root');
  const dark = shellDeclarations('html.oscuro');

  it('are read without a colour of their own as a fallback', () => {
    const found = files.flatMap((f) =>
      [...f.text.matchAll(COLOUR_FALLBACK)].map((m) => `${f.path}:${lineAt(f.text, m.index)} ${m[1]}`),
    );
    expect(found).toEqual([]);
  });

  it('each have their default in the shell, once per scheme', () => {
    const read = new Set(files.flatMap((f) => [...f.text.matchAll(READ_ALONE)].map((m) => m[1])));
    expect([...read].filter((name) => !light.includes(name)).sort()).toEqual([]);
    const twice = (names: string[]) => names.filter((name, i) => names.indexOf(name) !== i);
    expect(twice(light)).toEqual([]);
    expect(twice(dark)).toEqual([]);
    // A dark default replaces a light one; alone it would leave the light
    // scheme without any.
    expect(dark.filter((name) => !light.includes(name))).toEqual([]);
  });

  it('the scan finds what it looks for', () => {
    const sample = '.a { color: var(--tema-borde, #ccc); border: var(--x, rgb(0 0 0)); fill: var(--y, white) }';
    expect([...sample.matchAll(COLOUR_FALLBACK)].map((m) => m[1])).toEqual(['--tema-borde', '--x', '--y']);
    expect([...'var(--tema-franja-idle, transparent)'.matchAll(COLOUR_FALLBACK)]).toEqual([]);
    expect(light).toContain('--tema-acento');
  });
});
