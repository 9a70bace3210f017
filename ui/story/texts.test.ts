import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TextKey } from '$base/texts';
import { idiomaActual, idiomaPref, idiomaSistema } from '$base/texts/language.svelte';
import { temaState } from './tema-state.svelte';
import { compiledPack } from './testing';
import { fillPlaceholders, pickDelDia, temaText, temaTextFmt, temaTextList } from './texts';

function setStory(vocabulario: Record<string, string | string[]> | null, idiomaTextos = 'en') {
  temaState.id = 'montana';
  temaState.actual = vocabulario === null ? null : compiledPack({ id: 'montana', vocabulario, idiomaTextos });
}

beforeEach(() => {
  idiomaPref.pref = 'en';
  setStory(null);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('interface language', () => {
  it.each([
    ['pt-BR', 'pt'],
    ['es-419', 'es'],
    ['EN-us', 'en'],
    ['zh-CN', 'zh'],
    ['', 'es'],
    [undefined, 'es'],
  ])('web view language %s gives %s', (tag, code) => {
    vi.stubGlobal('navigator', tag === undefined ? {} : { language: tag });
    expect(idiomaSistema()).toBe(code);
  });

  it('follows the web view on "auto" and the stored code otherwise', () => {
    vi.stubGlobal('navigator', { language: 'en-US' });
    idiomaPref.pref = 'auto';
    expect(idiomaActual()).toBe('en');
    expect(temaText('cronica')).toBe('Log');
    idiomaPref.pref = 'fr';
    expect(idiomaActual()).toBe('fr');
  });

  it('shows Portuguese on a pt-BR web view and Spanish when the web view names no language', () => {
    idiomaPref.pref = 'auto';
    vi.stubGlobal('navigator', { language: 'pt-BR' });
    expect(temaText('webdav_url_ph')).toContain('/files/voce/Nuvel');
    vi.stubGlobal('navigator', { language: '' });
    expect(temaText('ajustes_label')).toBe('Ajustes');
  });
});

describe('temaText', () => {
  it('answers the current language, then English, then the fallback, then the key', () => {
    idiomaPref.pref = 'es';
    expect(temaText('tareas_titulo')).toBe('Tareas');
    idiomaPref.pref = 'it'; // no table: English
    expect(temaText('tareas_titulo')).toBe('Tasks');
    expect(temaText('mdns_sin_resultados', 'No servers found')).toBe('No servers found');
    // A key the type check knows nothing of.
    expect(temaText('no_such_key' as TextKey)).toBe('no_such_key');
  });

  it('never reaches object internals for keys that look like them', () => {
    expect(temaText('constructor', 'fallback')).toBe('fallback');
    expect(temaTextList('__proto__', 'x')).toEqual(['x']);
  });

  it('keeps the dictionary in the user language over a story compiled in another one', () => {
    idiomaPref.pref = 'en';
    setStory({ vuro: 'Ruta', cronica: 'Bitácora' }, 'es');
    expect(temaText('vuro')).toBe('Mission');
    expect(temaText('cronica')).toBe('Log');
  });

  it("uses a story's words in the user language and the dictionary for the rest", () => {
    setStory({ vuro: 'Hike', elige: ['Which trail today?'] }, 'en');
    expect(temaText('vuro')).toBe('Hike');
    expect(temaText('elige')).toBe('Which trail today?');
    expect(temaText('logros')).toBe('Achievements');
  });

  it('takes the story for a language without a table, and English for what it lacks', () => {
    idiomaPref.pref = 'it';
    setStory({ vuro: 'Missione' }, 'it');
    expect(temaText('vuro')).toBe('Missione');
    expect(temaText('sesion')).toBe('Focus');
  });

  it('treats an empty story text as present', () => {
    setStory({ vuro: '' }, 'en');
    expect(temaText('vuro')).toBe('');
  });
});

describe('temaTextList', () => {
  it.each([
    ['cap_ph_bandeja', 4],
    ['cap_ph_evento', 2],
    ['cap_ph_inicio', 6],
    ['cap_ph_nombre_evento', 1],
    ['cap_ph_nota', 2],
    ['cap_ph_sesion', 1],
    ['disponible', 5],
    ['elige', 3],
  ])('gives all %s elements of %s', (key, length) => {
    expect(temaTextList(key, 'x')).toHaveLength(length);
  });

  it('wraps texts, passes story lists unchanged and skips story values of other kinds', () => {
    expect(temaTextList('vuro')).toEqual(['Mission']);
    setStory({ cap_ph_nota: ['a', 'b', 'c'], vuro: 42 as unknown as string }, 'en');
    expect(temaTextList('cap_ph_nota')).toEqual(['a', 'b', 'c']);
    expect(temaTextList('vuro')).toEqual(['Mission']);
    expect(temaTextList('no_such_key', 'Fallback')).toEqual(['Fallback']);
    expect(temaTextList('no_such_key' as TextKey)).toEqual([undefined]);
  });

  it('does not hand out the dictionary itself', () => {
    temaTextList('elige').push('extra');
    expect(temaTextList('elige')).toHaveLength(3);
  });
});

describe('temaTextFmt', () => {
  it('fills placeholders in both languages', () => {
    expect(temaTextFmt('vuro_empezar', { n: 25 })).toBe('Start 25 min');
    idiomaPref.pref = 'es';
    expect(temaTextFmt('vuro_empezar', { n: 25 })).toBe('Empezar 25 min');
  });

  it.each([
    ['{n} of {m}', { n: 2 }, '2 of {m}'],
    ['{n} and {n}', { n: 3 }, '3 and 3'],
    ['no placeholder', { n: 1 }, 'no placeholder'],
    ['{a}{b}', { a: '{b}', b: 'x' }, 'xx'],
    ['cost {n}', { n: '$&$1' }, 'cost $&$1'],
    ['{n}', { n: -1.5 }, '-1.5'],
  ])('"%s" with %o gives "%s"', (text, values, expected) => {
    expect(fillPlaceholders(text, values)).toBe(expected);
  });
});

describe('pickDelDia', () => {
  it('keeps one element per story, language, key and UTC day', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2026-03-01T23:30:00-05:00')); // already 2 March in UTC
    const random = vi.spyOn(Math, 'random');
    random.mockReturnValue(0.1);
    const first = temaText('elige');
    random.mockReturnValue(0.9);
    expect(temaText('elige')).toBe(first);
    expect(temaText('elige')).toBe("Pick today's mission");

    idiomaPref.pref = 'es'; // another language: a new pick
    expect(temaText('elige')).toBe('El día está por empezar');

    idiomaPref.pref = 'en';
    vi.setSystemTime(new Date('2026-03-03T00:00:01Z'));
    expect(temaText('elige')).toBe('The day is about to start');
  });

  it('chooses again when the remembered element left the list', () => {
    vi.spyOn(Math, 'random').mockReturnValue(0);
    expect(pickDelDia('k_gone', ['a', 'b'])).toBe('a');
    expect(pickDelDia('k_gone', ['b', 'c'])).toBe('b');
  });

  it('gives the one element of a single list and the key for an empty one', () => {
    expect(pickDelDia('k_one', ['only'])).toBe('only');
    expect(pickDelDia('k_empty', [])).toBe('k_empty');
  });
});
