// Test helpers for the story modules: small packs, and a recording stand-in
// for the native side that keeps settings in memory.

import { vi } from 'vitest';
import type { TemaCompilado } from './pack';

// The smallest pack the checks accept, with fields added or replaced.
export function sourcePack(fields: Record<string, unknown> = {}): Record<string, unknown> {
  return { formato: 1, id: 'prueba', colores: { acento: '#336699' }, textos: { en: { nombre: 'Prueba' } }, ...fields };
}

// A compiled pack without going through the compiler, for readers of one.
export function compiledPack(fields: Partial<TemaCompilado> = {}): TemaCompilado {
  return {
    id: 'prueba',
    nombre: 'Prueba',
    esquema: 'auto',
    vocabulario: {},
    idiomaTextos: 'en',
    colores: { acento: '#336699' },
    objetos: [],
    viaje: [],
    logros: {},
    variables: [],
    ...fields,
  };
}

export interface Call {
  name: string;
  args: Record<string, unknown>;
}

type Answer = (args: Record<string, unknown>) => unknown;

// Answers commands like the native side: settings from a map, anything else
// from `answers`; a command named in `failing` rejects with its text.
export class RecordingHost {
  calls: Call[] = [];
  settings = new Map<string, string>();
  answers = new Map<string, Answer>();
  failing = new Map<string, string>();
  // A settings key whose reads or writes reject.
  failingKeys = new Map<string, { read?: boolean; write?: boolean }>();

  readonly invoke = vi.fn(async (name: string, args: Record<string, unknown> = {}) => {
    this.calls.push({ name, args });
    await Promise.resolve();
    const fail = this.failing.get(name);
    if (fail !== undefined) throw fail;
    const key = String(args.key);
    if (name === 'get_setting') {
      if (this.failingKeys.get(key)?.read) throw 'database is locked';
      return this.settings.get(key) ?? null;
    }
    if (name === 'set_setting') {
      if (this.failingKeys.get(key)?.write) throw 'database is locked';
      this.settings.set(key, String(args.value));
      return null;
    }
    const answer = this.answers.get(name);
    if (!answer) throw `unknown command ${name}`;
    return answer(args);
  });

  writes(prefix = ''): Array<[string, string]> {
    return this.calls
      .filter((c) => c.name === 'set_setting' && String(c.args.key).startsWith(prefix))
      .map((c) => [String(c.args.key), String(c.args.value)]);
  }

  count(name: string): number {
    return this.calls.filter((c) => c.name === name).length;
  }
}

// Lets every pending promise chain run to its end.
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await new Promise((r) => setTimeout(r, 0));
}

// Texts made of the given pieces, the same ones on every run: for holding a
// scanner to the pattern it replaced on every short input of its kind.
export function piecedTexts(pieces: readonly string[], count: number, maxPieces: number, seed = 1): string[] {
  let state = seed;
  const next = (n: number) => {
    state = (state * 48271) % 2147483647;
    return state % n;
  };
  return Array.from({ length: count }, () =>
    Array.from({ length: next(maxPieces + 1) }, () => pieces[next(pieces.length)]).join(''),
  );
}

// How long one call takes, in milliseconds.
export function timed(run: () => unknown): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}
