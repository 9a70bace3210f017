#!/usr/bin/env node
// Checks the interface's text tables (the rules are in
// base/texts/consistency.mjs):
//
//   node ui/scripts/check-texts.mjs [TEXTS_DIR]
//
// Exits 0 when the tables are sound, 1 with one line per problem otherwise.

import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LANGUAGES, checkTables } from '../base/texts/consistency.mjs';

/**
 * @param {string} dir
 * @param {string[]} problems
 * @returns {Record<string, Record<string, unknown>>}
 */
function readTables(dir, problems) {
  /** @type {Record<string, Record<string, unknown>>} */
  const tables = {};
  const files = readdirSync(dir).filter((name) => name.endsWith('.json'));
  for (const name of files) {
    if (!LANGUAGES.includes(name.slice(0, -'.json'.length))) {
      problems.push(`${name}: not one of the interface languages (${LANGUAGES.join(', ')})`);
    }
  }
  for (const lang of LANGUAGES) {
    const file = join(dir, lang + '.json');
    let parsed;
    try {
      parsed = JSON.parse(readFileSync(file, 'utf8'));
    } catch (e) {
      problems.push(`${lang}.json: ${e instanceof Error ? e.message : String(e)}`);
      continue;
    }
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) {
      problems.push(`${lang}.json: not a JSON object of texts`);
      continue;
    }
    tables[lang] = parsed;
  }
  return tables;
}

/**
 * Every problem of the tables in `dir`, one line each; empty when they are sound.
 * @param {string} dir
 * @returns {string[]}
 */
export function checkTexts(dir) {
  /** @type {string[]} */
  const problems = [];
  const tables = readTables(dir, problems);
  if (problems.length) return problems;
  return checkTables(tables);
}

const here = dirname(fileURLToPath(import.meta.url));

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = resolve(process.argv[2] ?? join(here, '..', 'base', 'texts'));
  let problems;
  try {
    problems = checkTexts(dir);
  } catch (e) {
    problems = [`${dir}: ${e instanceof Error ? e.message : String(e)}`];
  }
  if (problems.length) {
    console.error(`check-texts: ${problems.length} problem(s) in ${dir}`);
    for (const line of problems) console.error('  ' + line);
    process.exit(1);
  }
  const keys = Object.keys(JSON.parse(readFileSync(join(dir, 'en.json'), 'utf8'))).length;
  console.log(`check-texts: ${LANGUAGES.length} languages, ${keys} keys each, consistent`);
}
