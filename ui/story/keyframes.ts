// A story's `animaciones`: nothing but @keyframes blocks, separated by white
// space, each the word, a name and a braced body holding at most one level of
// inner braces (the keyframes' declaration blocks). The name starts with a
// letter, "_" or "-" and goes on with letters, digits, "_" or "-". The text
// comes from a story file, so it is read in one pass: a pattern would try
// every way of sharing the blanks between two blocks, and a few dozen blocks
// with a stray rule after them would hold the page for minutes.

const KEYWORD = '@keyframes';
const SPACE = /\s/;

const isSpace = (ch: string | undefined) => ch !== undefined && SPACE.test(ch);
const isAsciiLetter = (ch: string) => (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
const isNameStart = (ch: string | undefined) => ch !== undefined && (isAsciiLetter(ch) || ch === '_' || ch === '-');
const isNameChar = (ch: string | undefined) => isNameStart(ch) || (ch !== undefined && ch >= '0' && ch <= '9');

// The index just past the block starting at `at`, or -1 when none starts there.
function blockEnd(text: string, at: number): number {
  if (!text.startsWith(KEYWORD, at)) return -1;
  let i = at + KEYWORD.length;
  if (!isSpace(text[i])) return -1;
  while (isSpace(text[i])) i++;
  if (!isNameStart(text[i])) return -1;
  while (isNameChar(text[i])) i++;
  while (isSpace(text[i])) i++;
  if (text[i] !== '{') return -1;
  let depth = 1;
  for (i++; i < text.length; i++) {
    const ch = text[i];
    if (ch === '{') {
      if (depth === 2) return -1;
      depth = 2;
    } else if (ch === '}') {
      depth--;
      if (depth === 0) return i + 1;
    }
  }
  return -1;
}

// The blocks in order, or null when the text holds anything else. The empty
// text holds none; blanks alone are not empty.
export function keyframesBlocks(text: string): string[] | null {
  const blocks: string[] = [];
  let i = 0;
  for (;;) {
    while (isSpace(text[i])) i++;
    if (i >= text.length) return blocks.length > 0 || text === '' ? blocks : null;
    const end = blockEnd(text, i);
    if (end < 0) return null;
    blocks.push(text.slice(i, end));
    i = end;
  }
}

export function isKeyframesOnly(text: string): boolean {
  return keyframesBlocks(text) !== null;
}
