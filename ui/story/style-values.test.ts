import { describe, expect, it } from 'vitest';
import { artAddress, rewriteCssUrls, storyStyleValue } from './style-values';
import { piecedTexts, timed } from './testing';

const installed = {
  local: true,
  assets: { 'cielo.png': 'data:image/png;base64,QUJD', 'a b.svg': 'data:image/svg+xml,%3Csvg%3E' },
};
// A built-in story: no files of its own, its art among the interface's.
const builtIn = {};
const imported = { externo: true };

describe('rewriteCssUrls', () => {
  it.each([
    ['url("cielo.png") repeat', 'url("data:image/png;base64,QUJD") repeat'],
    ["url( 'cielo.png' )", "url('data:image/png;base64,QUJD')"],
    ['url(cielo.png), url(cielo.png)', 'url(data:image/png;base64,QUJD), url(data:image/png;base64,QUJD)'],
    ['url(/cielo.png)', 'url(/cielo.png)'],
    ['url(otra.png)', 'url(otra.png)'],
    ['url(constructor)', 'url(constructor)'],
    ['#eef7ec', '#eef7ec'],
  ])('%s becomes %s', (value, expected) => {
    expect(rewriteCssUrls(value, installed)).toBe(expected);
  });

  it('leaves every reference of a pack without files alone', () => {
    expect(rewriteCssUrls('url("cielo.png")', { assets: undefined })).toBe('url("cielo.png")');
  });

  it('reads every short value as the url() pattern it replaced does', () => {
    const URL_TOKEN = /url\(\s*(["']?)([^"')]*)\1\s*\)/gi;
    const assets: Record<string, string> = installed.assets;
    const byPattern = (value: string) =>
      value.replace(URL_TOKEN, (whole, quote: string, ref: string) =>
        /^(data:|http:|https:|\/)/i.test(ref) || !Object.hasOwn(assets, ref)
          ? whole
          : `url(${quote}${assets[ref]}${quote})`,
      );
    const pieces = [
      'url(',
      'url(',
      'URL( ',
      'cielo.png',
      'cielo.png',
      '"cielo.png"',
      "'a b.svg'",
      '/x',
      ' ',
      '\t',
      '"',
      "'",
      ')',
      ')',
      ' )',
      '(',
    ];
    let rewritten = 0;
    for (const value of piecedTexts(pieces, 5_000, 8)) {
      const expected = byPattern(value);
      expect(rewriteCssUrls(value, installed), JSON.stringify(value)).toBe(expected);
      if (expected !== value) rewritten++;
    }
    expect(rewritten).toBeGreaterThan(30);
  });
});

describe('storyStyleValue', () => {
  it.each<[string, unknown, string | null]>([
    ['a colour', '#74c0fc', '#74c0fc'],
    ['a number', 0.35, '0.35'],
    [
      'a gradient',
      'linear-gradient(180deg, transparent 0%, #74c0fc 30%)',
      'linear-gradient(180deg, transparent 0%, #74c0fc 30%)',
    ],
    ['an own file', 'url("cielo.png")', 'url("data:image/png;base64,QUJD")'],
    ['a data address', "url('data:image/svg+xml,<svg/>')", "url('data:image/svg+xml,<svg/>')"],
    ['a web address', 'url(https://example.com/x.png)', null],
    ['a web address in capitals and blanks', 'URL( "HTTPS://example.com/x.png" )', null],
    ['a tab inside the scheme', 'url("ht\ttps://example.com/x.png")', null],
    ['a host-relative address', 'url(//example.com/x.png)', null],
    ['a host-relative address with a backslash', 'url(/\\example.com/x.png)', null],
    ['a script address', 'url(javascript:alert(1))', null],
    ['an image set from a text', 'image-set("https://example.com/x.png" 1x)', null],
    ['an escaped url function', '\\75 rl(https://example.com/x.png)', null],
    ['an IE expression', 'expression(alert(1))', null],
    ['closing the style element', '</style><script>alert(1)</script>', null],
    ['breaking out of the declaration', 'red; background: url(x)', null],
    ['an unclosed url', 'url("cielo.png', null],
    ['an object', { a: 1 }, null],
  ])('%s', (_name, value, expected) => {
    expect(storyStyleValue(value, installed)).toBe(expected);
  });
});

describe('hostile values', () => {
  const blanks = ' '.repeat(5_000);
  it.each<[string, () => unknown]>([
    ['an open url() followed by blanks', () => storyStyleValue('url(' + blanks, installed)],
    ['a quoted url() left open after blanks', () => storyStyleValue('url("' + blanks + 'a"' + blanks, installed)],
    ['many url( without an end', () => storyStyleValue('url('.repeat(20_000), installed)],
    ['a reference with a long inner run of blanks', () => artAddress('a' + ' '.repeat(50_000) + 'a', installed)],
  ])('%s is read at once', (_name, run) => {
    expect(timed(run)).toBeLessThan(250);
  });
});

describe('artAddress', () => {
  it.each<[unknown, string | null]>([
    ['data:image/png;base64,QUJD', 'data:image/png;base64,QUJD'],
    ['cielo.png', 'data:image/png;base64,QUJD'],
    ['otra.png', null],
    ['https://example.com/x.png', null],
    ['//example.com/x.png', null],
    ['/\t/example.com/x.png', null],
    ['', null],
    [undefined, null],
  ])('%j gives %j', (ref, expected) => {
    expect(artAddress(ref, installed)).toBe(expected);
  });

  it('resolves bare names only against a pack with files', () => {
    expect(artAddress('cielo.png', builtIn)).toBeNull();
  });
});

describe('the interface\u2019s own files', () => {
  // Only a built-in story ships its art with the interface; a story from a
  // file or a package brings its own, so any other address is refused.
  it.each<[string, object, string | null, string | null]>([
    ['built in', builtIn, 'url(/_app/immutable/assets/jizo.svg)', '/iconos/jizo.svg'],
    ['installed', installed, null, null],
    ['imported', imported, null, null],
  ])('a %s story', (_name, pack, css, art) => {
    expect(storyStyleValue('url(/_app/immutable/assets/jizo.svg)', pack)).toBe(css);
    expect(artAddress('/iconos/jizo.svg', pack)).toBe(art);
  });

  it('leaves a story from a file only data addresses, also for names it has no file of', () => {
    expect(storyStyleValue('url(otra.png)', imported)).toBeNull();
    expect(storyStyleValue('url(otra.png)', builtIn)).toBe('url(otra.png)');
    expect(storyStyleValue("url('data:image/svg+xml,<svg/>')", imported)).toBe("url('data:image/svg+xml,<svg/>')");
  });
});
