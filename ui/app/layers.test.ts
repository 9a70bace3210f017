// No interface folder imports one above it: the base imports no feature, the
// features import only the base and the features below them (story below
// planning below settings), and nothing imports the top. Every import counts,
// types, dynamic imports and mocked modules included, in tests as in code.

import { dirname, join } from 'node:path';
import ts from 'typescript';
import { beforeAll, describe, expect, it } from 'vitest';
import config from '../svelte.config.js';
import { LAYERS, interfaceSources, lineOf, walk, type Layer } from './testing';

interface Import {
  // Where the import is written, "path:line".
  at: string;
  from: Layer;
  specifier: string;
}

// The folder an import lands in, through an alias or a relative path; null
// for packages, SvelteKit's own modules and files beside the five folders
// (the build configuration).
function targetLayer(specifier: string, importer: string, aliases: Readonly<Record<string, string>>): string | null {
  let target: string | null = null;
  if (specifier.startsWith('.')) target = join(dirname(importer), specifier);
  for (const [alias, folder] of Object.entries(aliases)) {
    if (specifier === alias || specifier.startsWith(alias + '/')) target = join(folder, specifier.slice(alias.length));
  }
  if (target === null) return null;
  const top = target.split(/[\\/]/)[0];
  return (LAYERS as readonly string[]).includes(top) ? top : null;
}

// One line per import that breaks the order, and per cycle among folders.
function layerProblems(imports: readonly (Import & { to: string })[]): string[] {
  const rank = (layer: string) => (LAYERS as readonly string[]).indexOf(layer);
  const problems = imports
    .filter((i) => i.to !== i.from && !(rank(i.to) >= 0 && rank(i.to) < rank(i.from)))
    .map((i) => `${i.at}: ${i.from} imports ${i.specifier} (${i.to})`);
  const edges = new Map<string, Set<string>>();
  for (const i of imports) if (i.to !== i.from) edges.set(i.from, (edges.get(i.from) ?? new Set()).add(i.to));
  // A cycle shows as the path that closes it.
  const cycles = new Set<string>();
  const visit = (layer: string, path: string[]) => {
    if (path.includes(layer)) {
      const loop = path.slice(path.indexOf(layer)).concat(layer);
      const start = loop.indexOf([...loop].sort()[0]);
      cycles.add(
        loop
          .slice(start, -1)
          .concat(loop.slice(0, start + 1))
          .join(' → '),
      );
      return;
    }
    for (const next of edges.get(layer) ?? []) visit(next, [...path, layer]);
  };
  for (const layer of edges.keys()) visit(layer, []);
  return [...problems, ...[...cycles].map((c) => `folders import one another in a cycle: ${c}`)];
}

function specifiersOf(tree: ts.SourceFile): Array<{ node: ts.Node; specifier: string }> {
  const found: Array<{ node: ts.Node; specifier: string }> = [];
  walk(tree, (node) => {
    let spec: ts.Expression | undefined;
    if ((ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) && node.moduleSpecifier)
      spec = node.moduleSpecifier;
    else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument)) spec = node.argument.literal;
    else if (ts.isCallExpression(node)) {
      const callee = node.expression.getText(tree);
      if (node.expression.kind === ts.SyntaxKind.ImportKeyword || /^vi\.(mock|doMock|importActual)$/.test(callee)) {
        spec = node.arguments[0];
      }
    }
    if (spec && ts.isStringLiteralLike(spec)) found.push({ node, specifier: spec.text });
  });
  return found;
}

// The aliases as SvelteKit resolves them, `$lib` included.
const aliases: Record<string, string> = { ...config.kit?.alias, $lib: config.kit?.files?.lib ?? 'src/lib' };

function interfaceImports() {
  return interfaceSources().flatMap((file) =>
    specifiersOf(file.tree).flatMap(({ node, specifier }) => {
      const to = targetLayer(specifier, file.path, aliases);
      return to === null ? [] : [{ at: `${file.path}:${lineOf(file.tree, node)}`, from: file.layer, specifier, to }];
    }),
  );
}

describe('the interface layers', () => {
  // Reading every file takes a moment on a busy machine.
  let imports: ReturnType<typeof interfaceImports> = [];
  beforeAll(() => {
    imports = interfaceImports();
  }, 60_000);

  it('import only the layers below them', () => {
    // The reader must see the imports at all: a few of them are known.
    expect(imports.length).toBeGreaterThan(200);
    expect(imports).toContainEqual(expect.objectContaining({ from: 'app', to: 'planning' }));
    expect(layerProblems(imports)).toEqual([]);
  });

  it('every folder has an alias except the top, which nothing imports', () => {
    expect(Object.values(config.kit?.alias ?? {}).sort()).toEqual(LAYERS.filter((l) => l !== 'app').sort());
    expect(aliases.$lib).toBe('base');
  });
});

describe('the layer check', () => {
  it.each<[string, string, string | null]>([
    ['$planning/records', 'base/own.ts', 'planning'],
    ['$lib/invoke', 'story/engine.svelte.ts', 'base'],
    ['../story/texts', 'planning/inicio.ts', 'story'],
    ['../../app/frame/tint', 'planning/events/rules.ts', 'app'],
    ['./rules', 'planning/events/rules.test.ts', 'planning'],
    ['../../svelte.config.js', 'app/frame/x.test.ts', null],
    ['$app/navigation', 'base/ScreenFrame.svelte', null],
    ['svelte/reactivity', 'story/engine.svelte.ts', null],
  ])('finds where %s from %s lands', (specifier, importer, to) => {
    expect(targetLayer(specifier, importer, aliases)).toBe(to);
  });

  const imp = (from: Layer, to: string, specifier = '$' + to) => ({ at: `${from}/x.ts:1`, from, specifier, to });

  it('refuses an import from above and from the top', () => {
    expect(layerProblems([imp('base', 'story'), imp('story', 'app', '../app/x'), imp('settings', 'planning')])).toEqual(
      ['base/x.ts:1: base imports $story (story)', 'story/x.ts:1: story imports ../app/x (app)'],
    );
  });

  it('names a cycle among features', () => {
    expect(layerProblems([imp('planning', 'story'), imp('story', 'settings'), imp('settings', 'planning')])).toEqual([
      'story/x.ts:1: story imports $settings (settings)',
      'folders import one another in a cycle: planning → story → settings → planning',
    ]);
  });

  it('lets every folder import itself and the folders below it', () => {
    const downwards = [
      imp('app', 'settings'),
      imp('settings', 'planning'),
      imp('planning', 'story'),
      imp('story', 'base'),
    ];
    expect(layerProblems([...downwards, imp('base', 'base')])).toEqual([]);
  });
});
