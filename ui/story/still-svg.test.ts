import { describe, expect, it, vi } from 'vitest';
import { StillArt } from './still-art.svelte';
import { stillSvg, svgOfDataAddress } from './still-svg';
import { svgAddress as svgDataAddress } from './svg-address';

const CSS_OFF = '<style>*,*::before,*::after{animation:none!important;transition:none!important}</style>';

describe('stillSvg', () => {
  it.each([
    [
      'drops a self-closing animation element',
      '<svg viewBox="0 0 10 10"><circle r="2"><animate attributeName="r" values="1;3" dur="1s"/></circle></svg>',
      '<svg viewBox="0 0 10 10"><circle r="2"></circle></svg>',
    ],
    [
      'drops every kind of animation element with what it holds, in any case and prefix',
      '<svg:svg xmlns:svg="http://www.w3.org/2000/svg"><g><svg:animateTransform type="scale" dur="1s"><desc>wings</desc></svg:animateTransform>' +
        '<SET attributeName="x" to="1"/><animateMotion path="M0 0H5"></animateMotion><rect/></g></svg:svg>',
      '<svg:svg xmlns:svg="http://www.w3.org/2000/svg"><g><rect/></g></svg:svg>',
    ],
    [
      'switches CSS animation off at the top of the drawing',
      '<?xml version="1.0"?><!-- leaf --><svg><style><![CDATA[ @keyframes f { to { opacity: 0 } } path { animation: f 2s infinite } ]]></style><path d="M0 0"/></svg>',
      '<?xml version="1.0"?><!-- leaf --><svg>' +
        CSS_OFF +
        '<style><![CDATA[ @keyframes f { to { opacity: 0 } } path { animation: f 2s infinite } ]]></style><path d="M0 0"/></svg>',
    ],
    [
      'counts an animation in a style attribute',
      '<svg><g style="Animation: spin 3s linear infinite"/></svg>',
      '<svg>' + CSS_OFF + '<g style="Animation: spin 3s linear infinite"/></svg>',
    ],
    [
      'reads markup in quotes, comments and character data as text',
      '<svg data-x="a > <animate/>"><!-- <animate/> --><text><![CDATA[<set/>]]></text><animate/></svg>',
      '<svg data-x="a > <animate/>"><!-- <animate/> --><text><![CDATA[<set/>]]></text></svg>',
    ],
  ])('%s', (_, text, still) => {
    expect(stillSvg(text)).toBe(still);
  });

  it.each([
    ['a drawing that does not move', '<svg><path d="M0 0L5 5" stroke="#000"/><text>animated film</text></svg>'],
    ['an animation element that never ends', '<svg><animate dur="1s"><rect/></svg>'],
    ['a tag that never ends', '<svg><rect width="4" <animate/></svg>'],
    ['a comment that never ends', '<svg><!-- <animate/></svg>'],
    ['a stray "<"', '<svg><text>1 < 2</text><animate/></svg>'],
    ['a declaration with an internal subset', '<!DOCTYPE svg [<!ENTITY a "b">]><svg><animate/></svg>'],
    ['no element at all', 'plain text'],
  ])('gives no still copy for %s', (_, text) => {
    expect(stillSvg(text)).toBeNull();
  });
});

describe('svgOfDataAddress', () => {
  const svg = '<svg><text>ñ 100%</text></svg>';
  it.each([
    ['percent-encoded', svgDataAddress(svg), svg],
    ['base64, UTF-8', 'data:image/svg+xml;base64,' + Buffer.from(svg).toString('base64'), svg],
    ['plain text in the address', 'DATA:Image/SVG+XML;charset=utf-8,<svg/>', '<svg/>'],
    ['another kind of image', 'data:image/png;base64,iVBORw0KGgo=', null],
    ['a broken percent escape', 'data:image/svg+xml,%E0%A4%A', null],
    ['base64 that is not UTF-8', 'data:image/svg+xml;base64,' + Buffer.from([0xff, 0xfe]).toString('base64'), null],
    ['no comma', 'data:image/svg+xml', null],
    ['a file address', '/_app/immutable/assets/spring.svg', null],
  ])('%s', (_, address, text) => {
    expect(svgOfDataAddress(address)).toBe(text);
  });
});

describe('StillArt', () => {
  const moving = '<svg><circle r="2"><animate attributeName="r" values="1;3" dur="1s"/></circle></svg>';
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it('shows a moving picture still only while paused, and reads each picture once', async () => {
    let paused = false;
    const read = vi.fn(async () => moving);
    const art = new StillArt(() => paused, read);
    const file = '/_app/immutable/assets/spring.svg';
    expect(art.shown(file)).toBe(file);
    expect(read).not.toHaveBeenCalled();

    paused = true;
    expect(art.shown(file)).toBe(file);
    await settle();
    const still = art.shown(file);
    expect(svgOfDataAddress(still)).toBe('<svg><circle r="2"></circle></svg>');
    art.shown(file);
    expect(read).toHaveBeenCalledTimes(1);

    paused = false;
    expect(art.shown(file)).toBe(file);
  });

  it.each([
    ['a data address of a still drawing', svgDataAddress('<svg><rect/></svg>'), async () => moving],
    ['a file that cannot be read', '/a.svg', async () => Promise.reject(new Error('offline'))],
    ['a file that is not a drawing', '/a.png', async () => null],
  ])('keeps %s as it is', async (_, address, read) => {
    const art = new StillArt(() => true, read);
    art.shown(address);
    await settle();
    expect(art.shown(address)).toBe(address);
  });

  it('makes the still copy of a data address without reading a file', async () => {
    const read = vi.fn(async () => null);
    const art = new StillArt(() => true, read);
    const address = svgDataAddress(moving);
    art.shown(address);
    await settle();
    expect(art.shown(address)).toBe(svgDataAddress('<svg><circle r="2"></circle></svg>'));
    expect(read).not.toHaveBeenCalled();
  });
});
