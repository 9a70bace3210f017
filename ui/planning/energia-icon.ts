// How many of the three bars of an energy or effort level are filled.

// Any text other than the three levels draws as "media".
export function filledBars(nivel: string): number {
  return nivel === 'baja' ? 1 : nivel === 'alta' ? 3 : 2;
}
