// The commands the interface calls, held against the native command table:
// every name the interface passes to `invoke` is a row of the table, every
// argument key it passes is one of that row's inputs, and a call that writes
// out all its arguments gives every input the row requires. The shell's own
// plugin commands ("plugin:…") are not the table's and are left out.

import { readdirSync, readFileSync } from 'node:fs';
import ts from 'typescript';
import { beforeAll, describe, expect, it } from 'vitest';
import { interfaceSources, lineOf, walk } from './testing';

// --- The native table: src/app/*.cpp, one `t.add("name", Mode, body, in::kind("key"), ...);` per row ---

interface NativeCommand {
  // Input key -> its kind ("text", "optional_text", "integer", ...).
  inputs: Map<string, string>;
}

const APP_DIR = new URL('../../src/app/', import.meta.url);
const ROW = /\bt\.add\(\s*"([^"]+)"([\s\S]*?)\);/g;
const INPUT = /\bin::(\w+)\("([^"]*)"\)/g;

function nativeTable(): Map<string, NativeCommand> {
  const table = new Map<string, NativeCommand>();
  for (const file of readdirSync(APP_DIR).filter((name) => name.endsWith('.cpp'))) {
    const text = readFileSync(new URL(file, APP_DIR), 'utf8').replace(/\/\/.*$/gm, '');
    const rows = [...text.matchAll(ROW)];
    // A row the pattern misread would drop a command unnoticed.
    expect(rows.length, file).toBe(text.split('t.add(').length - 1);
    for (const [, name, rest] of rows) {
      table.set(name, { inputs: new Map([...rest.matchAll(INPUT)].map(([, kind, key]) => [key, kind])) });
    }
  }
  return table;
}

const required = (kind: string) => !kind.startsWith('optional_');

// --- The interface's calls ---

interface Call {
  // "path:line".
  at: string;
  name: string | null;
  // The keys written out; `complete` when nothing else can be in the object.
  keys: string[];
  complete: boolean;
  // The arguments are neither absent nor an object this check can read.
  unreadable: boolean;
}

function propertyName(name: ts.PropertyName, tree: ts.SourceFile): string {
  return ts.isIdentifier(name) || ts.isStringLiteralLike(name) ? name.text : name.getText(tree);
}

// The object literal a name is declared with in the same file, if it is one.
function declaredObject(name: string, tree: ts.SourceFile): ts.ObjectLiteralExpression | null {
  const found: ts.ObjectLiteralExpression[] = [];
  walk(tree, (node) => {
    if (ts.isVariableDeclaration(node) && ts.isIdentifier(node.name) && node.name.text === name) {
      if (node.initializer && ts.isObjectLiteralExpression(node.initializer)) found.push(node.initializer);
    }
  });
  return found.length === 1 ? found[0] : null;
}

function keysOf(object: ts.ObjectLiteralExpression, tree: ts.SourceFile): { keys: string[]; complete: boolean } {
  const keys: string[] = [];
  let complete = true;
  for (const p of object.properties) {
    if (ts.isSpreadAssignment(p)) {
      const spread = ts.isIdentifier(p.expression) ? declaredObject(p.expression.text, tree) : null;
      if (spread) keys.push(...keysOf(spread, tree).keys);
      else complete = false;
    } else if (p.name) {
      keys.push(propertyName(p.name, tree));
    }
  }
  return { keys, complete };
}

function callsIn(tree: ts.SourceFile, path: string): Call[] {
  const calls: Call[] = [];
  walk(tree, (node) => {
    if (!ts.isCallExpression(node) || !ts.isIdentifier(node.expression) || node.expression.text !== 'invoke') return;
    const [first, second] = node.arguments;
    const name = first && ts.isStringLiteralLike(first) ? first.text : null;
    let object = second && ts.isObjectLiteralExpression(second) ? second : null;
    if (second && ts.isIdentifier(second)) object = declaredObject(second.text, tree);
    const read = object ? keysOf(object, tree) : { keys: [], complete: !second };
    calls.push({ at: `${path}:${lineOf(tree, node)}`, name, ...read, unreadable: !!second && !object });
  });
  return calls;
}

// Code only: tests call stand-ins, and their helpers are no part of the page.
function interfaceCalls(): Call[] {
  return interfaceSources('invoke')
    .filter((file) => !/(\.test\.ts|\/testing\.ts)$/.test(file.path))
    .flatMap((file) => callsIn(file.tree, file.path));
}

// One line per call that the native side would refuse or misread.
function callProblems(calls: readonly Call[], table: ReadonlyMap<string, NativeCommand>): string[] {
  const problems: string[] = [];
  for (const call of calls) {
    if (call.name === null) {
      problems.push(`${call.at}: the command name is not written out`);
      continue;
    }
    if (call.name.startsWith('plugin:')) continue;
    const command = table.get(call.name);
    if (!command) {
      problems.push(`${call.at}: ${call.name} is no command of the native table`);
      continue;
    }
    if (call.unreadable) problems.push(`${call.at}: ${call.name}: write the arguments out as an object`);
    for (const key of call.keys) {
      if (!command.inputs.has(key)) problems.push(`${call.at}: ${call.name} takes no argument ${key}`);
    }
    if (!call.complete) continue;
    for (const [key, kind] of command.inputs) {
      if (required(kind) && !call.keys.includes(key)) problems.push(`${call.at}: ${call.name} needs ${key}`);
    }
  }
  return problems;
}

describe('the commands the interface calls', () => {
  let table = new Map<string, NativeCommand>();
  let calls: Call[] = [];
  beforeAll(() => {
    table = nativeTable();
    calls = interfaceCalls();
  }, 60_000);

  it('read the native table', () => {
    expect(table.get('update_task')?.inputs).toEqual(
      new Map([
        ['id', 'integer'],
        ['text', 'text'],
        ['esfuerzo', 'text'],
        ['duracionEst', 'integer'],
      ]),
    );
    expect(table.get('list_tasks')?.inputs).toEqual(new Map());
  });

  it('are rows of the native table, with its argument keys', () => {
    // The scan found the interface's calls (about a hundred places make one).
    expect(calls.length).toBeGreaterThan(90);
    expect(callProblems(calls, table)).toEqual([]);
  });
});

describe('the command check', () => {
  const table = new Map<string, NativeCommand>([
    [
      'set_done',
      {
        inputs: new Map([
          ['id', 'integer'],
          ['done', 'boolean'],
        ]),
      },
    ],
    [
      'add_note',
      {
        inputs: new Map([
          ['text', 'text'],
          ['ambito', 'optional_text'],
        ]),
      },
    ],
  ]);
  const check = (code: string) => {
    const tree = ts.createSourceFile('x.ts', code, ts.ScriptTarget.Latest, false, ts.ScriptKind.TS);
    return callProblems(callsIn(tree, 'x.ts'), table);
  };

  it.each([
    ["invoke('set_done', { id: 1, done: true })", []],
    ["invoke<void>('add_note', { text })", []],
    ["const a = { id: 1 }; invoke('set_done', { ...a, done })", []],
    ["invoke('plugin:dialog|open', { options })", []],
    ["invoke('set_don', { id: 1, done: true })", ['x.ts:1: set_don is no command of the native table']],
    [
      "invoke('set_done', { id: 1, hecho: true })",
      ['x.ts:1: set_done takes no argument hecho', 'x.ts:1: set_done needs done'],
    ],
    ["invoke('add_note', { ambito })", ['x.ts:1: add_note needs text']],
    ["invoke('set_done', { ...fields, extra: 1 })", ['x.ts:1: set_done takes no argument extra']],
    ["invoke('set_done', args)", ['x.ts:1: set_done: write the arguments out as an object']],
    ['invoke(name, {})', ['x.ts:1: the command name is not written out']],
  ])('%s', (code, problems) => {
    expect(check(code)).toEqual(problems);
  });
});
