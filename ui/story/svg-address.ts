// Drawings as the page's styles name them. A style value puts an address
// inside url("…"), and the page applies a story value only when every url()
// in it reads whole (a stray quote or parenthesis and the value is dropped).
// So a drawing's data address is percent-encoded throughout: no quote,
// parenthesis, white space, backslash, "#" or "%" of the drawing survives as
// itself.

// encodeURIComponent leaves these as they are; the quote and the parentheses
// could end a url() early, the others are encoded for good measure.
const LEFT_AS_IS = /[!'()*~]/g;

const percent = (c: string) => '%' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0');

// The text of an SVG drawing, unchanged, as a data address.
export function svgAddress(svg: string): string {
  return 'data:image/svg+xml,' + encodeURIComponent(svg).replace(LEFT_AS_IS, percent);
}

// A resolved image address as a CSS url(): the characters that would end the
// quoted text or escape out of it are written percent-encoded, which the
// address means just the same.
export function cssUrl(address: string): string {
  return `url("${address.replace(/["\\\n\r\f]/g, percent)}")`;
}
