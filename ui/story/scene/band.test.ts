import { describe, expect, it } from 'vitest';
import { MAX_SCROLL_COPIES, sceneView, scrollCopies, type SceneView } from './band';

describe('the band the scene is drawn in', () => {
  it('fits the drawing to the bottom centre and shows the room around it in scene units', () => {
    const view = sceneView(1000, 400, 1200, 190);
    expect(view?.scale).toBeCloseTo(0.475);
    expect(view?.left).toBeCloseTo(-(1200 / 0.475 - 1000) / 2);
    expect(view?.right).toBeCloseTo(1000 + (1200 / 0.475 - 1000) / 2);
    expect(view?.top).toBeCloseTo(0);
    expect(view?.bottom).toBe(400);
    // A narrow band fits the width and shows more sky above.
    const narrow = sceneView(1000, 400, 300, 190);
    expect(narrow?.scale).toBeCloseTo(0.3);
    expect(narrow?.left).toBeCloseTo(0);
    expect(narrow?.top).toBeCloseTo(400 - 190 / 0.3);
  });

  it('has no view while the band has no size', () => {
    expect(sceneView(1000, 400, 0, 190)).toBeNull();
    expect(sceneView(1000, 400, 1200, 0)).toBeNull();
  });
});

// Where copy k of a piece stands on the x axis at a moment t (0 to 1) of its crossing.
const spanAt = (start: number, size: number, step: number, k: number, t: number) => {
  const from = start + (k - t) * step;
  return [from, from + size] as const;
};

describe('the copies of a scrolling piece', () => {
  const wide = sceneView(1000, 400, 1920, 190) as SceneView;
  const cases: [name: string, piece: { x: number; y: number; w: number; h: number }, dx: number][] = [
    ['a band as wide as the drawing, scrolling left', { x: 500, y: 200, w: 1000, h: 400 }, 1],
    ['a narrower band off centre', { x: 500, y: 250, w: 800, h: 400 }, 1],
    ['a band scrolling right', { x: 500, y: 200, w: 1000, h: 400 }, -1],
    ['a band that moves half its width a crossing', { x: 300, y: 200, w: 600, h: 200 }, 0.5],
  ];

  it.each(cases)('%s covers the whole band at every moment, and draws no copy it never shows', (_, piece, dx) => {
    const step = dx * piece.w;
    const start = piece.x - piece.w / 2;
    const copies = scrollCopies(piece, { x: step, y: 0 }, wide);
    expect(copies).toEqual([...copies].sort((a, b) => a - b));
    expect(copies).toContain(0);
    expect(copies).toContain(1);
    for (let t = 0; t < 1; t += 0.05) {
      const spans = copies.map((k) => spanAt(start, piece.w, step, k, t)).sort((a, b) => a[0] - b[0]);
      expect(spans[0][0]).toBeLessThanOrEqual(wide.left);
      expect(spans[spans.length - 1][1]).toBeGreaterThanOrEqual(wide.right);
      for (let i = 1; i < spans.length; i++) expect(spans[i][0]).toBeLessThanOrEqual(spans[i - 1][1] + 1e-9);
    }
    for (const k of copies) {
      if (k === 0 || k === 1) continue;
      const [a] = spanAt(start, piece.w, step, k, step > 0 ? 1 : 0);
      const [, b] = spanAt(start, piece.w, step, k, step > 0 ? 0 : 1);
      expect(b > wide.left && a < wide.right).toBe(true);
    }
  });

  it('draws the piece and the copy after it alone while the band has no size', () => {
    expect(scrollCopies({ x: 500, y: 200, w: 1000, h: 400 }, { x: 1000, y: 0 }, null)).toEqual([0, 1]);
  });

  it('covers the sky above a narrow band when a band scrolls up or down', () => {
    // 233 units of sky above the drawing.
    const tall = sceneView(1000, 400, 300, 190) as SceneView;
    const piece = { x: 500, y: 200, w: 1000, h: 400 };
    // The copy after it above, all moving down: a second copy above follows.
    expect(scrollCopies(piece, { x: 0, y: -400 }, tall)).toEqual([0, 1, 2]);
    // The copy after it below, all moving up: one copy above leads.
    expect(scrollCopies(piece, { x: 0, y: 400 }, tall)).toEqual([-1, 0, 1]);
  });

  it('keeps to a bounded number of copies, nearest first, for a tiny piece in a wide band', () => {
    const copies = scrollCopies({ x: 500, y: 200, w: 1, h: 1 }, { x: 1, y: 0 }, wide);
    expect(copies).toHaveLength(MAX_SCROLL_COPIES);
    expect(copies[0]).toBe(-15);
    expect(copies[copies.length - 1]).toBe(16);
  });
});
