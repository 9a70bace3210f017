// Checks of the drawings the built-in stories ship, for their tests: a strict
// reading of the small XML subset the drawings are written in (elements,
// quoted attributes, entities, comments, an optional XML declaration; no
// doctype, no CDATA), and the rules every drawing keeps (nothing external
// or active, no words, no size of its own).

export interface SvgElement {
  name: string;
  attrs: Record<string, string>;
  children: SvgElement[];
}

const NAME = /[A-Za-z_:][-A-Za-z0-9_:.]*/y;
const ENTITY = /&(?:amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);/y;
const SPACE = /[ \t\r\n]/;

// The drawing's element tree; throws with the first fault and where it is.
export function parseSvg(text: string): SvgElement {
  let i = 0;
  const stack: SvgElement[] = [];
  let root: SvgElement | null = null;
  const fail = (what: string): never => {
    throw new Error(`${what} (at ${i})`);
  };
  const skipSpace = () => {
    while (i < text.length && SPACE.test(text[i])) i++;
  };
  const name = () => {
    NAME.lastIndex = i;
    const m = NAME.exec(text);
    if (!m) fail('a name was expected');
    i += m![0].length;
    return m![0];
  };
  // Character data and attribute values: every "&" starts an entity.
  const checkEntities = (from: number, to: number) => {
    for (let k = text.indexOf('&', from); k >= 0 && k < to; k = text.indexOf('&', k + 1)) {
      ENTITY.lastIndex = k;
      if (!ENTITY.test(text)) {
        i = k;
        fail('a stray "&"');
      }
    }
  };

  if (text.startsWith('<?xml')) {
    const end = text.indexOf('?>');
    if (end < 0) fail('an unclosed XML declaration');
    i = end + 2;
  }
  while (i < text.length) {
    const lt = text.indexOf('<', i);
    const end = lt < 0 ? text.length : lt;
    if (stack.length === 0) {
      if (text.slice(i, end).trim() !== '') fail('text outside the root element');
    } else {
      if (text.slice(i, end).includes('>')) fail('a stray ">"');
      checkEntities(i, end);
    }
    if (lt < 0) break;
    i = lt;
    if (text.startsWith('<!--', i)) {
      const close = text.indexOf('-->', i + 4);
      if (close < 0) fail('an unclosed comment');
      if (text.slice(i + 4, close).includes('--')) fail('"--" inside a comment');
      i = close + 3;
      continue;
    }
    if (text[i + 1] === '!' || text[i + 1] === '?') fail('markup outside the subset');
    if (text[i + 1] === '/') {
      i += 2;
      const closing = name();
      skipSpace();
      if (text[i] !== '>') fail('a closing tag without ">"');
      i++;
      const open = stack.pop();
      if (!open || open.name !== closing) fail(`</${closing}> closes ${open ? `<${open.name}>` : 'nothing'}`);
      continue;
    }
    i++;
    const element: SvgElement = { name: name(), attrs: {}, children: [] };
    let selfClosing = false;
    for (;;) {
      const before = i;
      skipSpace();
      if (text.startsWith('/>', i)) {
        i += 2;
        selfClosing = true;
        break;
      }
      if (text[i] === '>') {
        i++;
        break;
      }
      if (i === before) fail('attributes must be separated by blanks');
      const attr = name();
      skipSpace();
      if (text[i] !== '=') fail(`attribute ${attr} without a value`);
      i++;
      skipSpace();
      const quote = text[i];
      if (quote !== '"' && quote !== "'") fail(`attribute ${attr} without quotes`);
      const close = text.indexOf(quote, i + 1);
      if (close < 0) fail(`attribute ${attr} never closes`);
      if (text.slice(i + 1, close).includes('<')) fail(`"<" inside attribute ${attr}`);
      checkEntities(i + 1, close);
      if (Object.hasOwn(element.attrs, attr)) fail(`attribute ${attr} twice`);
      element.attrs[attr] = text.slice(i + 1, close);
      i = close + 1;
    }
    const parent = stack.at(-1);
    if (parent) parent.children.push(element);
    else if (root) fail('a second root element');
    else root = element;
    if (!selfClosing) stack.push(element);
  }
  if (stack.length > 0) fail(`<${stack.at(-1)!.name}> never closes`);
  if (!root) fail('no element at all');
  return root!;
}

const FORBIDDEN_ELEMENTS = new Set(['script', 'foreignObject', 'image', 'text']);

// What a drawing breaks of the shared rules, as short descriptions (empty when
// it keeps them all). `source` is the file's text, for the checks that look
// inside style sheets as well.
export function svgRuleBreaks(root: SvgElement, source: string): string[] {
  const breaks: string[] = [];
  if (root.name !== 'svg') breaks.push(`the root is <${root.name}>`);
  if (root.attrs.xmlns !== 'http://www.w3.org/2000/svg') breaks.push('no SVG namespace');
  if ('width' in root.attrs || 'height' in root.attrs) breaks.push('a size of its own');
  const walk = (e: SvgElement) => {
    if (FORBIDDEN_ELEMENTS.has(e.name)) breaks.push(`a <${e.name}>`);
    for (const [attr, value] of Object.entries(e.attrs)) {
      if (/^on/i.test(attr)) breaks.push(`an ${attr} handler`);
      if (/(^|:)href$/.test(attr) && !value.startsWith('#')) breaks.push(`a link to ${value}`);
    }
    e.children.forEach(walk);
  };
  walk(root);
  for (const m of source.matchAll(/url\(\s*['"]?([^'")]*)/g)) {
    if (!m[1].startsWith('#')) breaks.push(`url(${m[1]})`);
  }
  if (source.includes('@import')) breaks.push('an @import');
  if (source.includes('@font-face')) breaks.push('a font');
  return breaks;
}

// The ids a drawing defines.
export function svgIds(root: SvgElement): string[] {
  const ids: string[] = [];
  const walk = (e: SvgElement) => {
    if (e.attrs.id !== undefined) ids.push(e.attrs.id);
    e.children.forEach(walk);
  };
  walk(root);
  return ids;
}
