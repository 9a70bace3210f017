// For tests: the interface's own source files read as syntax trees, for the
// checks that hold the whole interface to a rule (its layers, the commands it
// calls). A Svelte component counts by its scripts; its markup imports nothing.

import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

const UI_DIR = fileURLToPath(new URL('..', import.meta.url));

// The interface's folders, each allowed to import only those before it: the
// base, the features (story below planning below settings), the top.
export const LAYERS = ['base', 'story', 'planning', 'settings', 'app'] as const;
export type Layer = (typeof LAYERS)[number];

export interface SourceFile {
  // Relative to ui/, with forward slashes.
  path: string;
  layer: Layer;
  tree: ts.SourceFile;
}

const SOURCE = /\.(ts|js|mjs|svelte)$/;
const SCRIPT = /<script\b[^>]*>([\s\S]*?)<\/script>/g;

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path);
    return SOURCE.test(entry.name) ? [path] : [];
  });
}

// The scripts of a component, each kept on its own lines so that positions
// still point at the file's lines.
function scriptsOf(text: string): string {
  let out = '';
  let at = 0;
  for (const m of text.matchAll(SCRIPT)) {
    const start = m.index + m[0].indexOf('>') + 1;
    out += text.slice(at, start).replace(/[^\n]/g, ' ') + m[1];
    at = start + m[1].length;
  }
  return out + text.slice(at).replace(/[^\n]/g, ' ');
}

// Every .ts, .js, .mjs and .svelte file of the five folders, tests included; with
// `mentions`, only those whose text holds it (parsing is the slow part).
export function interfaceSources(mentions?: string): SourceFile[] {
  return LAYERS.flatMap((layer) =>
    filesUnder(join(UI_DIR, layer)).flatMap((file) => {
      const text = readFileSync(file, 'utf8');
      if (mentions !== undefined && !text.includes(mentions)) return [];
      const code = file.endsWith('.svelte') ? scriptsOf(text) : text;
      const path = relative(UI_DIR, file).split('\\').join('/');
      return [{ path, layer, tree: ts.createSourceFile(path, code, ts.ScriptTarget.Latest, false, ts.ScriptKind.TS) }];
    }),
  );
}

// The line of a node, from 1.
export function lineOf(tree: ts.SourceFile, node: ts.Node): number {
  return tree.getLineAndCharacterOfPosition(node.getStart(tree)).line + 1;
}

export function walk(node: ts.Node, visit: (node: ts.Node) => void): void {
  visit(node);
  node.forEachChild((child) => walk(child, visit));
}
