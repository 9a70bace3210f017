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
// anywhere and control characters and blanks at the ends. By hand, as a
// pattern for the ends would retry every blank of a long inner run.
function cleanRef(ref: string): string {
  const kept = ref.replace(/[\t\n\r]/g, '');
  let start = 0;
  let end = kept.length;
  while (start < end && kept.charCodeAt(start) <= 0x20) start++;
  while (end > start && kept.charCodeAt(end - 1) <= 0x20) end--;
  return kept.slice(start, end);
}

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

const PLAIN_REFERENCE = /^(data:|http:|https:|\/)/i;
const SPACE = /\s/;
const isSpace = (ch: string | undefined) => ch !== undefined && SPACE.test(ch);
const isReferenceStop = (ch: string) => ch === '"' || ch === "'" || ch === ')';

interface UrlToken {
  start: number;
  end: number; // just past the ")"
  quote: string;
  ref: string;
}

// The url() tokens of a value in order, each "url(" in any case, blanks, an
// optional quote, a reference holding no quote and no ")", the same quote,
// blanks and ")". A "url(" that does not read that way is text. One pass: the
// end of a reference run is found once however many "url(" share it.
function urlTokens(value: string): UrlToken[] {
  const tokens: UrlToken[] = [];
  let stop = -1;
  const stopFrom = (at: number) => {
    if (stop < at) {
      stop = at;
      while (stop < value.length && !isReferenceStop(value[stop])) stop++;
    }
    return stop;
  };
  let at = 0;
  while (at + 4 <= value.length) {
    if ((value[at] !== 'u' && value[at] !== 'U') || value.slice(at, at + 4).toLowerCase() !== 'url(') {
      at++;
      continue;
    }
    let i = at + 4;
    while (isSpace(value[i])) i++;
    const quote = value[i] === '"' || value[i] === "'" ? value[i] : '';
    const refStart = quote ? i + 1 : i;
    const refEnd = stopFrom(refStart);
    let end = -1;
    if (quote && value[refEnd] === quote) {
      let j = refEnd + 1;
      while (isSpace(value[j])) j++;
      if (value[j] === ')') end = j + 1;
    } else if (!quote && value[refEnd] === ')') {
      end = refEnd + 1;
    }
    if (end < 0) {
      at++;
      continue;
    }
    tokens.push({ start: at, end, quote, ref: value.slice(refStart, refEnd) });
    at = end;
  }
  return tokens;
}

// Every url() around the bare name of one of the story's files points at that
// file's data address, with the same quotes; other references stay as written.
export function rewriteCssUrls(value: string, pack: { assets?: Readonly<Record<string, string>> } | null): string {
  const assets = pack?.assets;
  if (!assets) return value;
  let out = '';
  let from = 0;
  for (const { start, end, quote, ref } of urlTokens(value)) {
    if (PLAIN_REFERENCE.test(ref) || !Object.hasOwn(assets, ref)) continue;
    out += value.slice(from, start) + `url(${quote}${assets[ref]}${quote})`;
    from = end;
  }
  return out + value.slice(from);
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
