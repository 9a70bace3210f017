// The small drawings of the built-in stories travel inside the pack as data
// addresses, so that they show without a request; the large ones stay files
// among the interface files and are named by address.
//
// A style value puts an address inside url("…"), and the page applies a story
// value only when every url() in it reads whole (a stray quote or parenthesis
// and the value is dropped). So an address is percent-encoded throughout:
// no quote, parenthesis, white space, backslash, "#" or "%" of the drawing
// survives as itself.

// encodeURIComponent leaves these as they are; the quote and the parentheses
// could end a url() early, the others are encoded for good measure.
const LEFT_AS_IS = /[!'()*~]/g;

const percent = (c: string) => '%' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0');

// The text of an SVG file (imported with `?raw`) as a data address: comments
// dropped, white space between tags removed and every other run squeezed to
// one blank, then percent-encoded.
export function svgDataAddress(svg: string): string {
  const squeezed = svg
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/>\s+</g, '><')
    .replace(/\s+/g, ' ')
    .trim();
  return 'data:image/svg+xml,' + encodeURIComponent(squeezed).replace(LEFT_AS_IS, percent);
}

// A style value naming an image: url("…") around its address. An address
// holding a quote, a backslash or a line break (none of ours do) has them
// percent-encoded so that the value still reads as one url().
export function cssUrl(address: string): string {
  return `url("${address.replace(/["\\\r\n]/g, percent)}")`;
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
