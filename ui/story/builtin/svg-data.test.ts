import { describe, expect, it } from 'vitest';
import { storyStyleValue } from '../style-values';
import { cssUrl } from '../svg-address';
import { svgAtViewBoxSize, svgDataAddress } from './svg-data';

// Every character that could end a url() early or change what the address
// means: quotes of both kinds, parentheses, "#" (a fragment), "%", blanks.
const AWKWARD = `<!-- awkward drawing -->
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <style>.a { fill: url(#g) }</style>
  <path d='M1 1 L9   9' fill="#ff922b" opacity="50%"/>
</svg>
`;

describe('inline drawings as data addresses', () => {
  it('keeps the drawing, squeezed, and nothing of it survives as a raw delimiter', () => {
    const address = svgDataAddress(AWKWARD);
    const body = address.slice('data:image/svg+xml,'.length);
    expect(address.startsWith('data:image/svg+xml,')).toBe(true);
    expect(body).not.toMatch(/["'()\s#\\<>]|%(?![0-9A-F]{2})/);
    expect(decodeURIComponent(body)).toBe(
      `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><style>.a { fill: url(#g) }</style><path d='M1 1 L9 9' fill="#ff922b" opacity="50%"/></svg>`,
    );
  });

  it('writes a style value that the page applies unchanged', () => {
    const value = cssUrl(svgDataAddress(AWKWARD));
    expect(value.startsWith('url("data:image/svg+xml,')).toBe(true);
    expect(storyStyleValue(value, null)).toBe(value);
    expect(storyStyleValue(`${value}, linear-gradient(#000, transparent)`, null)).not.toBeNull();
  });

  it('keeps a file address readable as one url()', () => {
    expect(cssUrl('/_app/immutable/assets/estrellas.Ab1.svg')).toBe('url("/_app/immutable/assets/estrellas.Ab1.svg")');
    const odd = cssUrl('/a"b\\c.svg');
    expect(odd).toBe('url("/a%22b%5Cc.svg")');
    expect(storyStyleValue(odd, null)).toBe(odd);
  });

  it('gives a tile the size of its view box, on the root alone', () => {
    const tile = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 18"><svg viewBox="0 0 4 4"/></svg>';
    expect(svgAtViewBoxSize(tile)).toBe(
      '<svg width="120" height="18" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 18"><svg viewBox="0 0 4 4"/></svg>',
    );
    expect(svgAtViewBoxSize(AWKWARD)).toContain('<svg width="10" height="10" xmlns=');
    const offset = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="2 2 8 8"/>';
    expect(svgAtViewBoxSize(offset)).toBe(offset);
  });
});
