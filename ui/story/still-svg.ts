// A still copy of an SVG picture that animates inside itself. Such a picture
// keeps the page drawing a new frame some sixty times a second for as long as
// it is shown, and no style of the page reaches inside an image to pause it;
// its still copy is what shows while the ambient pause holds.
//
// The picture's text is the story's and comes from outside, so it is read in
// one pass with no pattern: markup is skipped whole (comments, character data,
// declarations, quoted attribute values), animation elements are dropped with
// everything inside them, and CSS animation found anywhere is switched off by
// one rule added at the top of the drawing.

const ANIMATION_ELEMENTS = new Set(['animate', 'animatetransform', 'animatemotion', 'animatecolor', 'set']);
const CSS_OFF = '<style>*,*::before,*::after{animation:none!important;transition:none!important}</style>';
const SVG_DATA = 'image/svg+xml';

const isNameChar = (c: string) =>
  (c >= 'a' && c <= 'z') ||
  (c >= 'A' && c <= 'Z') ||
  (c >= '0' && c <= '9') ||
  c === ':' ||
  c === '-' ||
  c === '_' ||
  c === '.';

// The index just past the ">" that ends the tag opened at `from`, quotes
// respected; -1 when the tag never ends.
function tagEnd(text: string, from: number): number {
  let quote = '';
  for (let i = from; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '>') return i + 1;
  }
  return -1;
}

// The text of the drawing without its animation, or null when nothing in it
// animates or its markup does not read.
export function stillSvg(text: string): string | null {
  let out = '';
  let copiedTo = 0;
  let rootEnd = -1;
  let removed = false;
  let css = false;
  let inStyle = false;
  // While inside a dropped animation element: its name and how many of its
  // elements are open.
  let dropName = '';
  let dropDepth = 0;
  let at = 0;
  while (at < text.length) {
    const open = text.indexOf('<', at);
    if (open < 0) break;
    if (inStyle && text.slice(at, open).toLowerCase().includes('animation')) css = true;
    let end: number;
    if (text.startsWith('<!--', open)) {
      end = text.indexOf('-->', open + 4);
      if (end < 0) return null;
      end += 3;
    } else if (text.startsWith('<![CDATA[', open)) {
      end = text.indexOf(']]>', open + 9);
      if (end < 0) return null;
      end += 3;
      if (inStyle && text.slice(open, end).toLowerCase().includes('animation')) css = true;
    } else if (text.startsWith('<?', open)) {
      end = text.indexOf('?>', open + 2);
      if (end < 0) return null;
      end += 2;
    } else if (text.startsWith('<!', open)) {
      // A declaration; one with an internal subset is not read.
      end = tagEnd(text, open + 2);
      if (end < 0 || text.slice(open, end).includes('[')) return null;
    } else {
      end = tagEnd(text, open + 1);
      if (end < 0) return null;
      const closing = text[open + 1] === '/';
      const nameStart = open + (closing ? 2 : 1);
      let nameEnd = nameStart;
      while (nameEnd < end && isNameChar(text[nameEnd])) nameEnd++;
      const name = text.slice(nameStart, nameEnd).toLowerCase();
      if (name === '') return null;
      const local = name.slice(name.lastIndexOf(':') + 1);
      const selfClosing = !closing && text[end - 2] === '/';
      // A style attribute may animate the element.
      if (!closing && text.slice(open, end).toLowerCase().includes('animation')) css = true;
      if (local === 'style') inStyle = !closing && !selfClosing;
      if (dropDepth > 0) {
        if (closing) dropDepth--;
        else if (!selfClosing) dropDepth++;
        if (dropDepth === 0) {
          if (name !== dropName) return null;
          copiedTo = end;
        }
      } else if (!closing && ANIMATION_ELEMENTS.has(local) && rootEnd >= 0) {
        out += text.slice(copiedTo, open);
        removed = true;
        if (selfClosing) copiedTo = end;
        else {
          dropName = name;
          dropDepth = 1;
        }
      } else if (!closing && rootEnd < 0) {
        out += text.slice(copiedTo, end);
        copiedTo = end;
        rootEnd = out.length;
        if (selfClosing) break;
      }
    }
    at = end;
  }
  if (dropDepth > 0 || rootEnd < 0 || (!removed && !css)) return null;
  out += text.slice(copiedTo);
  return css ? out.slice(0, rootEnd) + CSS_OFF + out.slice(rootEnd) : out;
}

// The SVG text of a data address, or null for any other address or one that
// does not decode.
export function svgOfDataAddress(address: string): string | null {
  if (address.slice(0, 5).toLowerCase() !== 'data:') return null;
  const comma = address.indexOf(',');
  if (comma < 0) return null;
  const params = address.slice(5, comma).toLowerCase().split(';');
  if (params[0].trim() !== SVG_DATA) return null;
  const payload = address.slice(comma + 1);
  try {
    if (!params.includes('base64')) return decodeURIComponent(payload);
    const binary = atob(payload);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}
