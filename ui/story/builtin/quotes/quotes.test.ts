import { describe, expect, it } from 'vitest';
import { LANGUAGES } from '../../../base/texts/catalogue';
import { uiTexts } from '../../../base/texts/testing';
import { compileTemaPack, type TemaCompilado } from '../../pack';
import { storyStyleValue } from '../../style-values';
import { completePack } from '..';
import { quotes as story } from './index';

const quotes = await completePack(story);

interface GenList {
  patrones: string[];
  listas: Record<string, string[]>;
}
interface Gen {
  nombre: GenList;
  relato: GenList;
  arte?: unknown;
}

function compiled(lang: string): TemaCompilado {
  const r = compileTemaPack(quotes, lang);
  if (!r.ok) throw new Error(r.error);
  return r.pack;
}
const gen = (lang: string) => compiled(lang).gen as Gen;
const themes = (lang: string) => gen(lang).nombre.listas.frase;
const quotations = (lang: string) => gen(lang).relato.listas.frase;

// "<quotation> — <attribution>", the dash appearing once.
function split(entry: string): [string, string] {
  const parts = entry.split(' — ');
  expect(parts, entry).toHaveLength(2);
  return parts as [string, string];
}

describe('the quotes story in every language', () => {
  it.each(LANGUAGES)('compiles with its own %s texts and brings nothing but its words', (lang) => {
    const pack = compiled(lang);
    expect(pack.idiomaTextos).toBe(lang);
    expect(pack.nombre).not.toBe('');
    expect(pack).toMatchObject({ id: 'quotes', esquema: 'auto', objetos: [], viaje: [], logros: {}, variables: [] });
    expect(pack.escena).toBeUndefined();
    expect(pack.clima).toBeUndefined();
  });

  it('is named as the stories list shows it', () => {
    expect(compiled('en').nombre).toBe('Quotes');
    expect(compiled('es').nombre).toBe('Frases');
  });

  it.each(LANGUAGES)('renames six interface texts in %s', (lang) => {
    const vocabulario = compiled(lang).vocabulario;
    expect(Object.keys(vocabulario).sort()).toEqual(['buscar_diario_title', 'cronica', 'diario', 'logros', 'viaje', 'vm_tus_logros']);
    for (const [key, text] of Object.entries(vocabulario)) {
      expect(Object.hasOwn(uiTexts.en, key), key).toBe(true);
      expect(typeof text === 'string' && text.trim() !== '', key).toBe(true);
    }
  });

  it.each(LANGUAGES)('draws a theme and its quotation from one position of two lists of fifty in %s', (lang) => {
    const g = gen(lang);
    // One placeholder of one list name on each side: the generator's shared
    // index is what keeps name k with text k.
    expect(g.nombre.patrones).toEqual(['{frase}']);
    expect(g.relato.patrones).toEqual(['{frase}']);
    expect(Object.keys(g.nombre.listas)).toEqual(['frase']);
    expect(Object.keys(g.relato.listas)).toEqual(['frase']);
    expect(g.arte).toBeUndefined();
    expect(themes(lang)).toHaveLength(50);
    expect(quotations(lang)).toHaveLength(50);
    expect(new Set(themes(lang)).size).toBe(50);
    expect(new Set(quotations(lang)).size).toBe(50);
  });

  it.each(LANGUAGES)('gives every %s quotation its attribution and every theme one or two words', (lang) => {
    for (const entry of quotations(lang)) {
      const [quotation, author] = split(entry);
      expect(quotation, entry).toBe(quotation.trim());
      expect(author, entry).toBe(author.trim());
      expect(author, entry).not.toBe('');
      expect(quotation, entry).toMatch(/[.!?。！]$/u);
      // It shows whole on a small card.
      expect([...quotation].length, entry).toBeLessThanOrEqual(140);
    }
    for (const theme of themes(lang)) {
      expect(theme, theme).toBe(theme.trim());
      expect(theme.split(' ').length, theme).toBeLessThanOrEqual(2);
    }
  });

  // Translations are written row by row; a row dropped, doubled or moved in
  // one language would pair a theme with the wrong quotation there.
  it('keeps the same person at the same position in every language', () => {
    const shape = (lang: string) => {
      const authors = quotations(lang).map((entry) => split(entry)[1]);
      return authors.map((a) => authors.indexOf(a));
    };
    for (const lang of LANGUAGES) expect(shape(lang), lang).toEqual(shape('en'));
  });
});

describe('the quotes look', () => {
  const pack = compiled('en');

  it.each(['css', 'cssDark'] as const)('has every %s value applied as written', (scheme) => {
    const map = pack[scheme] ?? {};
    expect(Object.keys(map).length).toBeGreaterThan(0);
    for (const [key, value] of Object.entries(map)) expect(storyStyleValue(value, pack), key).toBe(value);
  });

  it('styles the same things in light and dark', () => {
    expect(Object.keys(pack.cssDark ?? {}).sort()).toEqual(Object.keys(pack.css ?? {}).sort());
  });

  // The images travel as data addresses inside url("…").
  function drawing(value: string | undefined): string {
    const m = /^url\("data:image\/svg\+xml,([^"]*)"\)$/.exec(value ?? '');
    expect(m, value).not.toBeNull();
    return decodeURIComponent(m![1]);
  }

  // Open and close tags pair up, as an XML reader needs.
  function balanced(svg: string): boolean {
    const open: string[] = [];
    for (const [, close, name, selfClosing] of svg.matchAll(/<(\/?)([a-zA-Z]+)[^>]*?(\/?)>/g)) {
      if (close) {
        if (open.pop() !== name) return false;
      } else if (!selfClosing) open.push(name);
    }
    return open.length === 0;
  }

  // The grain is repeated at its own size, so it carries one; the mask is
  // fitted to the band by the page.
  it.each([
    ['light paper grain', 'css', 'fondo', '0 0 48 48', ' width="48" height="48"', '#000', 0.05, 0.09],
    ['dark paper grain', 'cssDark', 'fondo', '0 0 48 48', ' width="48" height="48"', '#fff', 0.06, 0.12],
    ['light band mask', 'css', 'franja-mask', '0 0 200 110', '', '#000', 1, 1],
    ['dark band mask', 'cssDark', 'franja-mask', '0 0 200 110', '', '#000', 1, 1]
  ] as const)('draws the %s', (_, scheme, key, viewBox, size, colour, least, most) => {
    const svg = drawing(pack[scheme]?.[key]);
    expect(svg.startsWith(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="${viewBox}"${size}>`), svg).toBe(true);
    expect(svg).not.toMatch(/<(script|text|image|foreignObject)\b|\son\w+=|href=|url\(/i);
    expect(balanced(svg)).toBe(true);
    for (const [, c] of svg.matchAll(/(?:fill|stroke)="(#[0-9a-f]+)"/g)) expect(c).toBe(colour);
    for (const [, o] of svg.matchAll(/opacity="([\d.]+)"/g)) {
      expect(Number(o)).toBeGreaterThanOrEqual(least);
      expect(Number(o)).toBeLessThanOrEqual(most);
    }
  });
});
