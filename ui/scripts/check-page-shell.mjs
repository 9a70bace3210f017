#!/usr/bin/env node
// Holds the built interface's page-shell scripts (what the page fetches
// before it can draw anything) to a budget, so they do not grow unnoticed:
//
//   node ui/scripts/check-page-shell.mjs INTERFACE_DIR
//
// Exits 0 within the budget, 1 with what is over it and the largest scripts.
// The budget lies half a kilobyte above the current size (92.7 KB): builds vary
// by about 0.15 KB. Lower it when the scripts shrink.

import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { kb, overBudget, shellScripts } from './page-shell.mjs';

const BUDGET_BYTES = Math.round(93.2 * 1024);

const [interfaceDir] = process.argv.slice(2);
if (!interfaceDir || !existsSync(join(interfaceDir, 'index.html'))) {
  console.error('usage: node ui/scripts/check-page-shell.mjs INTERFACE_DIR (a built interface with its index.html)');
  process.exit(2);
}
const scripts = shellScripts(interfaceDir);
const problem = overBudget(scripts, BUDGET_BYTES);
if (problem) {
  console.error(problem);
  process.exit(1);
}
console.log(
  `the page shell's scripts: ${scripts.length}, ${kb(scripts.reduce((s, f) => s + f.br, 0))} Brotli, within ${kb(BUDGET_BYTES)}`,
);
