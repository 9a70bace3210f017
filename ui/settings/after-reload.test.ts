import { describe, expect, it } from 'vitest';

import { RELOAD_CARRY_KEY, carriedText, carryAcrossReload, parseCarried, takeCarried } from './after-reload';
import type { RestoredCounts } from './datos';
import { memoryStore } from './testing';

describe('what the reload carries', () => {
  it('is read back as written, a restore with its counts and a reset without', () => {
    const restaurado = { tareas: 1, notas: 0, filas_invalidas: 2 };
    expect(parseCarried(carriedText({ subTab: 'auto', restaurado }))).toEqual({ subTab: 'auto', restaurado });
    expect(parseCarried(carriedText({ subTab: 'manual' }))).toEqual({ subTab: 'manual' });
  });

  it("keeps of the restore's answer only the counts its message tells of", () => {
    const answer = { modo: 'reemplazar', tareas: 3, total: 5, ajustes: 2, eventos: 'x', filas_invalidas: 1 };
    expect(JSON.parse(carriedText({ subTab: 'auto', restaurado: answer as unknown as RestoredCounts }))).toEqual({
      subTab: 'auto',
      restaurado: { tareas: 3, filas_invalidas: 1 },
    });
  });

  it.each([
    ['nothing kept', null],
    ['an empty text', ''],
    ['no JSON', '{"subTab":"auto"'],
    ['a list', '["auto"]'],
    ['no sub-tab', '{}'],
    ['another sub-tab', '{"subTab":"todos"}'],
    ['a member of its own', '{"subTab":"auto","tab":"general"}'],
    ['a result that is no object', '{"subTab":"auto","restaurado":[1]}'],
    ['a result of null', '{"subTab":"auto","restaurado":null}'],
    ['a count of its own', '{"subTab":"auto","restaurado":{"total":3}}'],
    ['a count in words', '{"subTab":"auto","restaurado":{"tareas":"1"}}'],
    ['a negative count', '{"subTab":"auto","restaurado":{"filas_invalidas":-1}}'],
    ['a fraction', '{"subTab":"auto","restaurado":{"tareas":1.5}}'],
    ['a count past exact integers', `{"subTab":"auto","restaurado":{"tareas":${2 ** 53}}}`],
    ['a prototype member', '{"subTab":"auto","restaurado":{"__proto__":1}}'],
    ['a text far too long', `{"subTab":"auto","restaurado":{"tareas":1${' '.repeat(2000)}}}`],
  ])('refuses %s', (_, value) => {
    expect(parseCarried(value)).toBeNull();
  });

  it('is taken out of the store as it is read, so that it shows once', () => {
    const store = memoryStore();
    carryAcrossReload(store, { subTab: 'auto', restaurado: { tareas: 1 } });
    expect(takeCarried(store)).toEqual({ subTab: 'auto', restaurado: { tareas: 1 } });
    expect(store.values.has(RELOAD_CARRY_KEY)).toBe(false);
    expect(takeCarried(store)).toBeNull();

    // A malformed value goes too.
    store.setItem(RELOAD_CARRY_KEY, '{"subTab":"x"}');
    expect(takeCarried(store)).toBeNull();
    expect(store.values.size).toBe(0);
  });

  it('shows nothing from a store that cannot give it or take it out', () => {
    const stuck = {
      ...memoryStore(),
      removeItem: () => {
        throw new Error('SecurityError');
      },
    };
    stuck.setItem(RELOAD_CARRY_KEY, carriedText({ subTab: 'auto' }));
    expect(takeCarried(stuck)).toBeNull();
    const closed = {
      ...memoryStore(),
      getItem: () => {
        throw new Error('SecurityError');
      },
    };
    expect(takeCarried(closed)).toBeNull();
    expect(takeCarried(null)).toBeNull();
    // Nor does one that refuses it fail the reload.
    const full = {
      ...memoryStore(),
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    expect(() => carryAcrossReload(full, { subTab: 'manual' })).not.toThrow();
  });
});
