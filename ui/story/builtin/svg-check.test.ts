import { describe, expect, it } from 'vitest';
import { parseSvg, svgRuleBreaks } from './svg-check';

const svg = (body: string, attrs = '') =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"${attrs}>${body}</svg>`;

describe('reading a drawing', () => {
  it('reads the subset the drawings use', () => {
    const root = parseSvg(
      `<?xml version="1.0"?>\n<!-- one line -->\n${svg('<g id="a-g"><path d=\'M0 0h8\' fill="#000"/></g><circle r="1">&amp;</circle>')}\n`,
    );
    expect(root.attrs.viewBox).toBe('0 0 8 8');
    expect(root.children.map((c) => c.name)).toEqual(['g', 'circle']);
    expect(root.children[0].children[0].attrs.d).toBe('M0 0h8');
  });

  it.each([
    ['a closing tag for another element', svg('<g></path>')],
    ['an element that never closes', svg('<g>')],
    ['an attribute without quotes', svg('<path d=M0/>')],
    ['attributes run together', svg('<path d="M0"fill="#000"/>')],
    ['the same attribute twice', svg('<path d="M0" d="M1"/>')],
    ['a stray ampersand', svg('<g>fish & chips</g>')],
    ['a second root', svg('') + '<svg/>'],
    ['a doctype', '<!DOCTYPE svg>' + svg('')],
    ['text outside the root', 'x' + svg('')],
  ])('refuses %s', (_, text) => {
    expect(() => parseSvg(text)).toThrow();
  });
});

describe('the drawing rules', () => {
  it.each([
    ['a size of its own', svg('', ' width="64"')],
    ['a <script>', svg('<script>1</script>')],
    ['an onload handler', svg('<g onload="x"/>')],
    ['a link to https://example.org/x.svg', svg('<use href="https://example.org/x.svg"/>')],
    ['url(https://example.org/x.png)', svg('<rect fill="url(https://example.org/x.png)"/>')],
    ['a <text>', svg('<text>hi</text>')],
  ])('finds %s', (rule, text) => {
    expect(svgRuleBreaks(parseSvg(text), text)).toContain(rule);
  });

  it('lets local references through', () => {
    const text = svg('<defs><linearGradient id="t-g"/></defs><use href="#t-g"/><rect fill="url(#t-g)"/>');
    expect(svgRuleBreaks(parseSvg(text), text)).toEqual([]);
  });
});
