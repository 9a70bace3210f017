// Paints a strip's canvas: its art drawn once at the size one copy shows,
// then copied side by side. Each copy starts on a whole device pixel and is
// a whole number of them wide, so neighbours meet edge to edge.
//
// The canvas keeps only the rows the art paints: a step of a moving strip
// makes the web view draw again all that the strip's box covers, and most
// bands paint a few rows of a tall picture (clouds along the top, a path
// along the bottom).

export interface StripPaint {
  href: string; // a resolved art address
  tile: number; // device px across one copy
  height: number; // device px
  copies: number;
  top: number; // CSS px from the band's top to the picture's
  dpr: number; // device px a CSS px
}

// The first and last rows of a picture `width` px across that paint any
// pixel, from its RGBA bytes; null when it paints none.
export function paintedRows(rgba: ArrayLike<number>, width: number): { first: number; last: number } | null {
  const rowBytes = width * 4;
  const rows = rowBytes > 0 ? Math.floor(rgba.length / rowBytes) : 0;
  const painted = (row: number) => {
    for (let i = row * rowBytes + 3; i < (row + 1) * rowBytes; i += 4) if (rgba[i] !== 0) return true;
    return false;
  };
  let first = 0;
  while (first < rows && !painted(first)) first++;
  if (first === rows) return null;
  let last = rows - 1;
  while (!painted(last)) last--;
  return { first, last };
}

// The rows of the picture on `source` that paint, or all of them where its
// pixels cannot be read (art the page may not look into).
function rowsOf(source: HTMLCanvasElement): { first: number; last: number } | null {
  try {
    const ctx = source.getContext('2d', { willReadFrequently: true });
    if (!ctx) return { first: 0, last: source.height - 1 };
    return paintedRows(ctx.getImageData(0, 0, source.width, source.height).data, source.width);
  } catch {
    return { first: 0, last: source.height - 1 };
  }
}

const images = new Map<string, Promise<HTMLImageElement>>();

// The page's images of the strips' art, one per address; a few are kept.
function image(href: string): Promise<HTMLImageElement> {
  let found = images.get(href);
  if (!found) {
    const img = new Image();
    img.decoding = 'async';
    img.src = href;
    found = img.decode().then(() => img);
    found.catch(() => images.delete(href));
    images.set(href, found);
    if (images.size > 48) images.delete(images.keys().next().value as string);
  }
  return found;
}

// Where art of the aspect `aspect` stands in a copy, as an image's box
// shows it: whole, as large as fits, centred. Art of the copy's own aspect
// fills it, the copy's rounding to whole steps included, so copies meet.
export function fitted(aspect: number, w: number, h: number): { x: number; y: number; w: number; h: number } {
  if (!(aspect > 0) || !Number.isFinite(aspect) || Math.abs(aspect / (w / h) - 1) < 0.02) return { x: 0, y: 0, w, h };
  let fw = w;
  let fh = w / aspect;
  if (fh > h) {
    fh = h;
    fw = h * aspect;
  }
  return { x: (w - fw) / 2, y: (h - fh) / 2, w: fw, h: fh };
}

// Stands the canvas `rows` device px tall, `first` rows below the picture's top.
function place(canvas: HTMLCanvasElement, p: StripPaint, first: number, rows: number) {
  canvas.style.top = `${p.top + first / p.dpr}px`;
  canvas.style.height = `${rows / p.dpr}px`;
}

// A Svelte action: the canvas shows `paint`, painted again when it changes.
export function stripCanvas(canvas: HTMLCanvasElement, paint: StripPaint) {
  let shown = '';
  const apply = (p: StripPaint) => {
    const key = `${p.href}|${p.tile}|${p.height}|${p.copies}|${p.top}|${p.dpr}`;
    if (key === shown) return;
    shown = key;
    image(p.href).then(
      (img) => {
        if (key !== shown) return;
        const one = document.createElement('canvas');
        one.width = p.tile;
        one.height = p.height;
        const at = fitted(img.naturalWidth / img.naturalHeight, p.tile, p.height);
        one.getContext('2d')?.drawImage(img, at.x, at.y, at.w, at.h);
        const rows = rowsOf(one);
        const ctx = rows ? canvas.getContext('2d') : null;
        if (!rows || !ctx) {
          canvas.width = 0;
          return;
        }
        const tall = rows.last - rows.first + 1;
        canvas.width = p.tile * p.copies;
        canvas.height = tall;
        for (let k = 0; k < p.copies; k++) ctx.drawImage(one, 0, rows.first, p.tile, tall, k * p.tile, 0, p.tile, tall);
        place(canvas, p, rows.first, tall);
      },
      () => {
        // Art that does not load is not drawn.
        if (key === shown) canvas.width = 0;
      },
    );
  };
  // Until the art is painted the canvas holds the picture's whole place.
  place(canvas, paint, 0, paint.height);
  apply(paint);
  return { update: apply };
}
