import { describe, expect, it } from 'vitest';
import { generateNode, ListasDeTrabajo, readGenerador } from './naming';

const nodes = (gen: unknown, count = 200) => {
  const g = readGenerador(gen)!;
  const listas = new ListasDeTrabajo(g);
  return Array.from({ length: count }, (_, i) => generateNode(`1:prueba:${i}`, i, g, listas));
};

describe('generated names and texts', () => {
  it('uses one index per list name in a node, for its name and its text alike', () => {
    const themes = ['Courage', 'Patience', 'Persistence', 'Kindness', 'Focus'];
    const made = nodes({
      nombre: { patrones: ['{frase}'], listas: { frase: themes } },
      relato: { patrones: ['{frase}'], listas: { frase: themes.map((t) => t.toLowerCase()) } },
    });
    expect(made.every((n) => n.relato === n.nombre.toLowerCase())).toBe(true);
    expect(new Set(made.map((n) => n.nombre)).size).toBe(themes.length);
  });

  it('draws again for a list too short for the index already drawn', () => {
    const made = nodes({
      nombre: { patrones: ['{frase}'], listas: { frase: ['a', 'b', 'c', 'd', 'e', 'f'] } },
      relato: { patrones: ['{frase}'], listas: { frase: ['x', 'y'] } },
    });
    expect(new Set(made.map((n) => n.relato))).toEqual(new Set(['x', 'y']));
  });

  it('draws nothing for a placeholder without a list', () => {
    const plain = nodes({
      nombre: { patrones: ['The {lugar}'], listas: { lugar: ['Ridge', 'Pass', 'Ledge'] } },
      relato: { patrones: ['.'] },
    });
    const gap = nodes({
      nombre: { patrones: ['The {nada}{lugar}'], listas: { lugar: ['Ridge', 'Pass', 'Ledge'], nada: [] } },
      relato: { patrones: ['.'] },
    });
    expect(gap.map((n) => n.nombre)).toEqual(plain.map((n) => n.nombre.replace('The ', 'The nada')));
    expect(gap.map((n) => n.costo)).toEqual(plain.map((n) => n.costo));
  });

  it("grows the name and text lists alike with what is unlocked, leaving the story's own lists as they were", () => {
    const gen = { nombre: { patrones: ['{cosa}'], listas: { cosa: ['moss'] } }, relato: { patrones: ['{eco}'] } };
    const g = readGenerador(gen)!;
    const listas = new ListasDeTrabajo(g);
    listas.add({ cosa: ['ferns'], eco: ['an echo'], nada: 'not a list' });
    expect(listas.nombre.get('cosa')).toEqual(['moss', 'ferns']);
    expect(listas.relato.get('eco')).toEqual(['an echo']);
    expect(listas.nombre.has('nada')).toBe(false);
    expect(new ListasDeTrabajo(g).nombre.get('cosa')).toEqual(['moss']);
  });

  it.each([
    ['no generator', undefined],
    ['no text patterns', { nombre: { patrones: ['{a}'] }, relato: { patrones: [] } }],
    ['patterns that are not a list', { nombre: { patrones: '{a}' }, relato: { patrones: ['{b}'] } }],
  ])('has no generator to name nodes with %s', (_, gen) => {
    expect(readGenerador(gen)).toBeNull();
  });
});
