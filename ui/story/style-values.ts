// What a story's style values and art references may load. A story reaches
// the page only through style properties and image sources, and whatever it
// names may load nothing from outside: data addresses and the story's own
// files (as data addresses) are all it gets. The built-in stories ship their
// art with the interface, so theirs may also name the interface's own files;
// a story from a file or an installed package may not. A value that could
// load or run anything else is not applied at all.

// Where a pack came from, as far as what it may load goes.
export interface PackOrigin {
  assets?: Readonly<Record<string, string>>;
  externo?: boolean;
  local?: boolean;
}

// Packs from a file or a package carry their art in their own files.
export const fromOutside = (pack: PackOrigin | null | undefined) => !!(pack?.externo || pack?.local);

// As the address parser reads a reference: it drops tabs and line breaks
// anywhere and blanks at the ends.
const cleanRef = (ref: string) => ref.replace(/[\t\n\r]/g, '').replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '');

// "//host" and "/\host" are addresses on another host in disguise.
const NETWORK_PATH = /^[/\\]{2}/;

// Data addresses, and (unless `dataOnly`) scheme-less references, which stay
// on the interface's own origin.
export function isOwnAddress(ref: string, dataOnly = false): boolean {
  const clean = cleanRef(ref);
  if (/^data:/i.test(clean)) return true;
  return !dataOnly && !/^[a-z][a-z0-9+.-]*:/i.test(clean) && !NETWORK_PATH.test(clean);
}

// An art reference of a pack as an image source: data addresses unchanged, a
// bare name from the pack's own files, the interface's own files ("/...")
// for a built-in story only, anything else (a web address included) nothing.
export function artAddress(ref: unknown, pack: PackOrigin | null | undefined): string | null {
  if (typeof ref !== 'string' || ref === '') return null;
  const clean = cleanRef(ref);
  if (/^data:/i.test(clean)) return ref;
  if (clean.startsWith('/')) return NETWORK_PATH.test(clean) || fromOutside(pack) ? null : ref;
  if (/^https?:/i.test(clean)) return null;
  const assets = pack?.assets;
  return assets && Object.hasOwn(assets, ref) ? assets[ref] : null;
}

const URL_TOKEN = /url\(\s*(["']?)([^"')]*)\1\s*\)/gi;
const PLAIN_REFERENCE = /^(data:|http:|https:|\/)/i;

// Every url() around the bare name of one of the story's files points at that
// file's data address, with the same quotes; other references stay as written.
export function rewriteCssUrls(value: string, pack: { assets?: Readonly<Record<string, string>> } | null): string {
  const assets = pack?.assets;
  if (!assets) return value;
  return value.replace(URL_TOKEN, (whole, quote: string, ref: string) => {
    if (PLAIN_REFERENCE.test(ref) || !Object.hasOwn(assets, ref)) return whole;
    return `url(${quote}${assets[ref]}${quote})`;
  });
}

// Functions that load an image from a text or run script.
const LOADING_FUNCTION = /(image-set|image|cross-fade|src|expression)\(/i;

// Every url() of the value, each read whole; null when one does not read as
// a url() at all (an unclosed quote, a stray parenthesis).
function urlReferences(value: string): { refs: string[]; rest: string } | null {
  const refs: string[] = [];
  let rest = '';
  let from = 0;
  const start = /url\(/gi;
  for (let m = start.exec(value); m; m = start.exec(value)) {
    rest += value.slice(from, m.index);
    let i = m.index + 4;
    while (/\s/.test(value[i] ?? '')) i++;
    const quote = value[i] === '"' || value[i] === "'" ? value[i] : '';
    let end: number;
    if (quote) {
      end = value.indexOf(quote, i + 1);
      if (end < 0) return null;
      refs.push(value.slice(i + 1, end));
      end++;
    } else {
      end = value.indexOf(')', i);
      if (end < 0) return null;
      const ref = value.slice(i, end).trimEnd();
      if (/[\s"'(]/.test(ref)) return null;
      refs.push(ref);
    }
    while (/\s/.test(value[end] ?? '')) end++;
    if (value[end] !== ')') return null;
    from = end + 1;
    start.lastIndex = from;
  }
  return { refs, rest: rest + value.slice(from) };
}

// Whether a style value (after its own files were rewritten) loads nothing
// but what a story may load. Escapes could spell any function or address, so
// a backslash is refused; so are characters that only serve to break out of
// a declaration or into markup.
export function styleValueAllowed(value: string, dataOnly = false): boolean {
  if (value.includes('\\')) return false;
  const parsed = urlReferences(value);
  if (!parsed || !parsed.refs.every((ref) => isOwnAddress(ref, dataOnly))) return false;
  return !/[<>;{}]/.test(parsed.rest) && !LOADING_FUNCTION.test(parsed.rest);
}

// A story's style value as the page applies it: its own files rewritten, and
// null when it may not be applied.
export function storyStyleValue(value: unknown, pack: PackOrigin | null): string | null {
  const text = typeof value === 'number' && Number.isFinite(value) ? String(value) : value;
  if (typeof text !== 'string') return null;
  const rewritten = rewriteCssUrls(text, pack);
  return styleValueAllowed(rewritten, fromOutside(pack)) ? rewritten : null;
}
