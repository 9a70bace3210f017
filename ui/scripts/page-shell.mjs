// The page shell's scripts: index.html's module preloads and every script
// they import statically, each in bytes as the program embeds them (Brotli,
// best quality). What a script imports with import(...) comes later and is
// not counted.

import { existsSync, readFileSync } from 'node:fs';
import { join, posix } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

/** @param {Buffer} bytes */
export const brotliSize = (bytes) =>
  brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_MODE]: constants.BROTLI_MODE_TEXT },
  }).length;

/** @param {number} n */
export const kb = (n) => (n / 1024).toFixed(1) + ' KB';

/**
 * The "/_app/..." scripts of the built interface in INTERFACE_DIR, largest first.
 * @param {string} interfaceDir
 * @returns {{ path: string, bytes: number, br: number }[]}
 */
export function shellScripts(interfaceDir) {
  const fileOf = (/** @type {string} */ path) => join(interfaceDir, path.replace(/^\//, ''));
  const html = readFileSync(join(interfaceDir, 'index.html'), 'utf8');
  const todo = [...html.matchAll(/<link[^>]+href="([^"]+\.js)"[^>]*rel="modulepreload"/g)].map((m) => m[1]);
  todo.push(...[...html.matchAll(/import\(\s*"([^"]+\.js)"\s*\)/g)].map((m) => m[1]));
  /** @type {Set<string>} */
  const seen = new Set();
  while (todo.length) {
    const path = /** @type {string} */ (todo.pop());
    if (seen.has(path) || !existsSync(fileOf(path))) continue;
    seen.add(path);
    const code = readFileSync(fileOf(path), 'utf8');
    // Static imports only ("from" and bare "import"); import(...) loads later.
    for (const m of code.matchAll(/(?:\bfrom|\bimport)\s*["']([^"']+\.js)["']/g))
      todo.push(m[1].startsWith('.') ? posix.join(posix.dirname(path), m[1]) : m[1]);
  }
  return [...seen]
    .map((path) => {
      const bytes = readFileSync(fileOf(path));
      return { path, bytes: bytes.length, br: brotliSize(bytes) };
    })
    .sort((a, b) => b.br - a.br);
}

/**
 * Null when the page shell's scripts fit in BUDGET_BYTES, else the message
 * that says by how much they do not and which scripts are the largest.
 * @param {{ path: string, br: number }[]} scripts
 * @param {number} budgetBytes
 * @returns {string | null}
 */
export function overBudget(scripts, budgetBytes) {
  const total = scripts.reduce((s, f) => s + f.br, 0);
  if (total <= budgetBytes) return null;
  const largest = scripts
    .slice(0, 4)
    .map((f) => `${f.path.split('/').pop()} ${kb(f.br)}`)
    .join(', ');
  return (
    `the page shell's scripts are ${kb(total)} Brotli, over their budget of ${kb(budgetBytes)} ` +
    `by ${kb(total - budgetBytes)}; the largest: ${largest}. What the first screen does not draw ` +
    `belongs behind a dynamic import (see $base/lazy.svelte).`
  );
}
