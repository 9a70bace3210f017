// The journey's seeded hash and number generator. A journey is never stored,
// so every device and every view must draw exactly the same numbers from the
// same node key: both work on unsigned 32-bit integers only.

// A text's UTF-16 code units folded into an unsigned 32-bit integer.
export function viajeHash(text: string): number {
  let h = (0x6a09e667 ^ text.length) >>> 0;
  for (let k = 0; k < text.length; k++) {
    h = Math.imul(h ^ text.charCodeAt(k), 0xcc9e2d51);
    h = (h << 13) | (h >>> 19);
  }
  return h >>> 0;
}

export type Draw = () => number;

// A generator of numbers in [0, 1) from an unsigned 32-bit seed.
export function viajeRng(seed: number): Draw {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    const s = state;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t = ((t + Math.imul(t ^ (t >>> 7), t | 61)) | 0) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// One of k items by the next draw.
export function pickAmong(draw: Draw, k: number): number {
  return Math.floor(draw() * k);
}
