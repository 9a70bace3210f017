// What the root element shows of the interface clock.

import type { FrameClock } from '$base/clock';

// The clock's properties on the root element, each a CSS string.
export function clockProperties(c: FrameClock): Record<string, string> {
  return { '--fecha': `"${c.utcDate}"`, '--hora': `"${c.hora}"` };
}
