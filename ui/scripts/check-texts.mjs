#!/usr/bin/env node
// Checks the interface's text tables, each language's two tables as one (the
// rules are in base/texts/consistency.mjs):
//
//   node ui/scripts/check-texts.mjs [TEXTS_DIR]
//
// Exits 0 when the tables are sound, 1 with one line per problem otherwise.

import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LANGUAGES, TABLE_PARTS, checkTables } from '../base/texts/consistency.mjs';

/**
 * @param {string} file
 * @param {string} name
 * @param {string[]} problems
 * @returns {Record<string, unknown> | null}
 */
function readTable(file, name, problems) {
  let parsed;
  try {
    parsed = JSON.parse(readFileSync(file, 'utf8'));
  } catch (e) {
    problems.push(`${name}: ${e instanceof Error ? e.message : String(e)}`);
    return null;
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) {
    problems.push(`${name}: not a JSON object of texts`);
    return null;
  }
  return parsed;
}

/**
 * Each language's tables, its parts joined; a key in both parts, or in
 * another part than English has it, is a problem.
 * @param {string} dir
 * @param {string[]} problems
 * @returns {Record<string, Record<string, unknown>>}
 */
function readTables(dir, problems) {
  for (const part of TABLE_PARTS) {
    for (const name of readdirSync(join(dir, part)).filter((n) => n.endsWith('.json'))) {
      if (!LANGUAGES.includes(name.slice(0, -'.json'.length))) {
        problems.push(`${part}${name}: not one of the interface languages (${LANGUAGES.join(', ')})`);
      }
    }
  }
  /** @type {Record<string, Record<string, unknown>>} */
  const tables = {};
  /** @type {Map<string, string>} */
  const englishPart = new Map();
  for (const lang of LANGUAGES) {
    /** @type {Record<string, unknown>} */
    const joined = {};
    let whole = true;
    for (const part of TABLE_PARTS) {
      const name = `${part}${lang}.json`;
      const table = readTable(join(dir, name), name, problems);
      if (!table) {
        whole = false;
        continue;
      }
      for (const key of Object.keys(table)) {
        if (Object.hasOwn(joined, key)) problems.push(`${name}: key ${key} is in another table too`);
        if (lang === 'en') englishPart.set(key, part);
        else if (englishPart.has(key) && englishPart.get(key) !== part) {
          problems.push(`${name}: key ${key} belongs in ${englishPart.get(key)}${lang}.json, as in English`);
        }
      }
      Object.assign(joined, table);
    }
    if (whole) tables[lang] = joined;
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
  const keys = TABLE_PARTS.reduce(
    (n, part) => n + Object.keys(JSON.parse(readFileSync(join(dir, part, 'en.json'), 'utf8'))).length,
    0,
  );
  console.log(`check-texts: ${LANGUAGES.length} languages, ${keys} keys each, consistent`);
}
