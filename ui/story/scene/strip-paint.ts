// Paints a strip's canvas: its art drawn once at the size one copy shows,
// then copied side by side. Each copy starts on a whole device pixel and is
// a whole number of them wide, so neighbours meet edge to edge.

export interface StripPaint {
  href: string; // a resolved art address
  tile: number; // device px across one copy
  height: number; // device px
  copies: number;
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

// A Svelte action: the canvas shows `paint`, painted again when it changes.
export function stripCanvas(canvas: HTMLCanvasElement, paint: StripPaint) {
  let shown = '';
  const apply = (p: StripPaint) => {
    const key = `${p.href}|${p.tile}|${p.height}|${p.copies}`;
    if (key === shown) return;
    shown = key;
    image(p.href).then(
      (img) => {
        if (key !== shown) return;
        canvas.width = p.tile * p.copies;
        canvas.height = p.height;
        const ctx = canvas.getContext('2d');
        if (!ctx) return;
        const at = fitted(img.naturalWidth / img.naturalHeight, p.tile, p.height);
        ctx.drawImage(img, at.x, at.y, at.w, at.h);
        for (let k = 1; k < p.copies; k++)
          ctx.drawImage(canvas, 0, 0, p.tile, p.height, k * p.tile, 0, p.tile, p.height);
      },
      () => {
        // Art that does not load is not drawn.
        if (key === shown) canvas.width = 0;
      },
    );
  };
  apply(paint);
  return { update: apply };
}
