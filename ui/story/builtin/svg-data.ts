// The small drawings of the built-in stories travel inside the pack as data
// addresses, so that they show without a request; the large ones stay files
// among the interface files and are named by address.

import { svgAddress } from '../svg-address';

// The text of an SVG file (imported with `?raw`) as a data address: comments
// dropped, white space between tags removed and every other run squeezed to
// one blank, then percent-encoded.
export function svgDataAddress(svg: string): string {
  const squeezed = svg
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/>\s+</g, '><')
    .replace(/\s+/g, ' ')
    .trim();
  return svgAddress(squeezed);
}

// A drawing given the size of its view box as its own. An image repeated at
// its own size (a background tile) needs one: a drawing with only a view box
// has no size, and would be stretched over the whole layer. A drawing whose
// view box does not start at 0 0 is returned as it is.
export function svgAtViewBoxSize(svg: string): string {
  const root = /<svg\b[^>]*>/.exec(svg);
  const box = root && /\sviewBox="0 0 ([0-9.]+) ([0-9.]+)"/.exec(root[0]);
  if (!root || !box) return svg;
  return svg.replace(root[0], `<svg width="${box[1]}" height="${box[2]}"` + root[0].slice(4));
}
