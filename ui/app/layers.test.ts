// No interface folder imports one above it: the base imports no feature, the
// features import only the base and the features below them (story below
// planning below settings), and nothing imports the top. Every import counts,
// types, dynamic imports and mocked modules included, in tests as in code.
// Inside a folder, no module reaches itself again through what it imports,
// types alone included: a loop of types is a loop a reader has to follow too.
// The story layer is entered only through its entry points.

import { existsSync } from 'node:fs';
import { dirname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { beforeAll, describe, expect, it } from 'vitest';
import config from '../svelte.config.js';
import { LAYERS, interfaceSources, lineOf, walk, type Layer } from './testing';

interface Import {
  // Where the import is written, "path:line".
  at: string;
  from: Layer;
  specifier: string;
  // The path it names, relative to ui/, as written (no ending added).
  path?: string;
  // A test's mocking of the module, not an import of it.
  mock?: boolean;
  // The file it lands in, relative to ui/, when it is one of the interface's
  // own and the import is static (types alone included); a module loaded
  // later with import() or mocked by a test is no part of a loop.
  file?: string;
}

const UI_DIR = fileURLToPath(new URL('..', import.meta.url));
const ENDINGS = ['', '.ts', '.js', '.mjs', '.svelte', '/index.ts', '/index.js'];

// The path an import names, relative to ui/, through an alias or a relative
// path; null for packages and SvelteKit's own modules.
function targetPath(specifier: string, importer: string, aliases: Readonly<Record<string, string>>): string | null {
  let target: string | null = null;
  if (specifier.startsWith('.')) target = join(dirname(importer), specifier);
  for (const [alias, folder] of Object.entries(aliases)) {
    if (specifier === alias || specifier.startsWith(alias + '/')) target = join(folder, specifier.slice(alias.length));
  }
  return target === null ? null : normalize(target).split('\\').join('/');
}

// The folder an import lands in; null for packages, SvelteKit's own modules
// and files beside the five folders (the build configuration).
function targetLayer(specifier: string, importer: string, aliases: Readonly<Record<string, string>>): string | null {
  const target = targetPath(specifier, importer, aliases);
  if (target === null) return null;
  const top = target.split('/')[0];
  return (LAYERS as readonly string[]).includes(top) ? top : null;
}

// The interface file an import loads, with the endings the bundler tries.
function targetFile(specifier: string, importer: string, aliases: Readonly<Record<string, string>>): string | null {
  const target = targetPath(specifier, importer, aliases);
  if (target === null) return null;
  const found = ENDINGS.map((ending) => target + ending).find((path) => {
    const full = join(UI_DIR, path);
    return existsSync(full) && !full.endsWith('/') && /\.(ts|js|mjs|svelte)$/.test(path);
  });
  return found ?? null;
}

// The path that closes a cycle, written from its least name so that one
// cycle reads the same wherever the walk met it.
function cycleText(loop: readonly string[]): string {
  const start = loop.indexOf([...loop].sort()[0]);
  return loop
    .slice(start)
    .concat(loop.slice(0, start + 1))
    .join(' → ');
}

// One line per cycle among the files of one folder.
function fileCycles(imports: readonly Import[]): string[] {
  const edges = new Map<string, Set<string>>();
  for (const i of imports) {
    const importer = i.at.slice(0, i.at.lastIndexOf(':'));
    if (i.file && i.file !== importer) edges.set(importer, (edges.get(importer) ?? new Set()).add(i.file));
  }
  const cycles = new Set<string>();
  const done = new Set<string>();
  const visit = (file: string, path: string[]) => {
    const seen = path.indexOf(file);
    if (seen >= 0) {
      cycles.add(cycleText(path.slice(seen)));
      return;
    }
    if (done.has(file)) return;
    for (const next of edges.get(file) ?? []) visit(next, [...path, file]);
    done.add(file);
  };
  for (const file of edges.keys()) visit(file, []);
  return [...cycles].map((c) => `modules import one another in a cycle: ${c}`);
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
      cycles.add(cycleText(path.slice(path.indexOf(layer))));
      return;
    }
    for (const next of edges.get(layer) ?? []) visit(next, [...path, layer]);
  };
  for (const layer of edges.keys()) visit(layer, []);
  return [...problems, ...[...cycles].map((c) => `folders import one another in a cycle: ${c}`)];
}

// The story layer's entry points, as its face's comment lists them: the
// face, a few sub-faces, and the components the frame and the screens place
// (each its own module, so that one a later screen places stays out of the
// first script). Test files may also take its test helpers, and mock any of
// its modules: a mock replaces what the code under test reaches, it is no
// way in.
const STORY_ENTRIES: readonly string[] = [
  'story',
  'story/texts',
  'story/rewards',
  'story/builtin',
  'story/cronica',
  'story/JourneyCard.svelte',
  'story/StoryScene.svelte',
  'story/RewardToast.svelte',
  'story/ClimaLayers.svelte',
  'story/cronica/LevelCard.svelte',
  'story/cronica/LogrosTab.svelte',
  'story/cronica/ViajeTab.svelte',
];
const STORY_TEST_ENTRIES: readonly string[] = ['story/testing'];

const isTestFile = (at: string) => /\.test\.ts:\d+$/.test(at);

// One line per import from another layer that goes around the story's entry points.
function storyEntryProblems(imports: readonly (Import & { to: string })[]): string[] {
  return imports
    .filter((i) => i.to === 'story' && i.from !== 'story' && !(i.mock && isTestFile(i.at)))
    .filter((i) => {
      const path = (i.path ?? '').replace(/\/index(\.ts)?$/, '').replace(/\.ts$/, '');
      return !STORY_ENTRIES.includes(path) && !(isTestFile(i.at) && STORY_TEST_ENTRIES.includes(path));
    })
    .map((i) => `${i.at}: ${i.from} imports ${i.specifier}, not one of the story's entry points`);
}

// Every import the file names, and whether it is static: a declaration (of
// types alone too) or a type's `import('…')`, not a call of import() or of a
// test's mocking.
function specifiersOf(
  tree: ts.SourceFile,
): Array<{ node: ts.Node; specifier: string; static: boolean; mock: boolean }> {
  const found: Array<{ node: ts.Node; specifier: string; static: boolean; mock: boolean }> = [];
  walk(tree, (node) => {
    let spec: ts.Expression | undefined;
    let isStatic = false;
    let mock = false;
    if ((ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) && node.moduleSpecifier) {
      spec = node.moduleSpecifier;
      isStatic = true;
    } else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument)) {
      spec = node.argument.literal;
      isStatic = true;
    } else if (ts.isCallExpression(node)) {
      const callee = node.expression.getText(tree);
      if (node.expression.kind === ts.SyntaxKind.ImportKeyword || /^vi\.(mock|doMock|importActual)$/.test(callee)) {
        spec = node.arguments[0];
        mock = /^vi\.(mock|doMock)$/.test(callee);
      }
    }
    if (spec && ts.isStringLiteralLike(spec)) found.push({ node, specifier: spec.text, static: isStatic, mock });
  });
  return found;
}

// The aliases as SvelteKit resolves them, `$lib` included.
const aliases: Record<string, string> = { ...config.kit?.alias, $lib: config.kit?.files?.lib ?? 'src/lib' };

function interfaceImports() {
  return interfaceSources().flatMap((file) =>
    specifiersOf(file.tree).flatMap(({ node, specifier, static: isStatic, mock }) => {
      const to = targetLayer(specifier, file.path, aliases);
      if (to === null) return [];
      const loaded = isStatic ? targetFile(specifier, file.path, aliases) : null;
      return [
        {
          at: `${file.path}:${lineOf(file.tree, node)}`,
          from: file.layer,
          specifier,
          to,
          path: targetPath(specifier, file.path, aliases) ?? undefined,
          mock,
          ...(loaded === null ? {} : { file: loaded }),
        },
      ];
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

  it('hold no module that reaches itself again through its imports', () => {
    // The reader must resolve files at all: one known import is seen.
    expect(imports).toContainEqual(
      expect.objectContaining({ at: expect.stringMatching(/^planning\/engine\.svelte\.ts:/), file: 'base/invoke.ts' }),
    );
    expect(fileCycles(imports)).toEqual([]);
  });

  it('enter the story layer only through its entry points', () => {
    // The reader must see story paths at all: a few entry points are known.
    expect(imports).toContainEqual(expect.objectContaining({ from: 'planning', path: 'story/texts' }));
    expect(imports).toContainEqual(expect.objectContaining({ from: 'app', path: 'story/RewardToast.svelte' }));
    expect(storyEntryProblems(imports)).toEqual([]);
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

  it('names a cycle among the modules of a folder, of types alone too, and not one closed by a later import()', () => {
    const at = (file: string, to: string) => ({
      at: `${file}:3`,
      from: 'planning' as Layer,
      specifier: to,
      to,
      file: to,
    });
    const line = (file: string, text: string) => ts.createSourceFile(file, text, ts.ScriptTarget.Latest, false);
    expect(
      fileCycles([
        at('planning/b.ts', 'planning/c.ts'),
        at('planning/c.ts', 'planning/a.ts'),
        at('planning/a.ts', 'planning/b.ts'),
        at('planning/a.ts', 'planning/d.ts'),
      ]),
    ).toEqual(['modules import one another in a cycle: planning/a.ts → planning/b.ts → planning/c.ts → planning/a.ts']);
    expect(
      specifiersOf(
        line(
          'x.ts',
          "import type { A } from './a';\nimport { type B } from './b';\nimport { c, type C } from './c';\n" +
            "import './d';\nexport { e } from './e';\nexport type { F } from './f';\nconst g = import('./g');" +
            "\nlet h: import('./h').H;\nvi.mock('./i');",
        ),
      ).map((s) => [s.specifier, s.static]),
    ).toEqual([
      ['./a', true],
      ['./b', true],
      ['./c', true],
      ['./d', true],
      ['./e', true],
      ['./f', true],
      ['./g', false],
      ['./h', true],
      ['./i', false],
    ]);
  });

  it("refuses a story path that is none of the story's entry points, from outside the story layer", () => {
    const story = (at: string, specifier: string, mock = false) => ({
      at: `${at}:2`,
      from: at.split('/')[0] as Layer,
      specifier,
      to: 'story',
      path: targetPath(specifier, at, aliases)!,
      mock,
    });
    expect(
      storyEntryProblems([
        story('planning/a.ts', '$story'),
        story('planning/a.ts', '$story/texts'),
        story('planning/a.ts', '../story/index'),
        story('app/frame/a.ts', '$story/cronica/LogrosTab.svelte'),
        story('app/frame/a.test.ts', '$story/testing'),
        story('app/frame/a.test.ts', '$story/page-style', true),
        story('story/scene/a.ts', '../tema-state.svelte'),
        story('planning/b.ts', '$story/tema-state.svelte'),
        story('settings/b.ts', '../story/journey/conditions'),
        story('app/frame/b.ts', '$story/testing'),
        story('app/frame/b.ts', '$story/page-style', true),
      ]),
    ).toEqual([
      "planning/b.ts:2: planning imports $story/tema-state.svelte, not one of the story's entry points",
      "settings/b.ts:2: settings imports ../story/journey/conditions, not one of the story's entry points",
      "app/frame/b.ts:2: app imports $story/testing, not one of the story's entry points",
      "app/frame/b.ts:2: app imports $story/page-style, not one of the story's entry points",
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
