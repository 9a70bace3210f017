// The three-bar drawing of an energy or effort level.

export interface Bar {
  x: number;
  y: number;
  width: number;
  height: number;
  filled: boolean;
}

// Any text other than the three levels draws as "media".
export function filledBars(nivel: string): number {
  return nivel === 'baja' ? 1 : nivel === 'alta' ? 3 : 2;
}

// Bars rise left to right on a 16 × 16 box, standing on the line y = 13.
export function energyBars(nivel: string): Bar[] {
  const filled = filledBars(nivel);
  return [0, 1, 2].map((i) => {
    const height = 3.6 * (i + 1);
    return { x: 1 + 5.5 * i, y: 13 - height, width: 3.6, height, filled: i < filled };
  });
}
