// Swiping between the five main pages, and the slide that brings in a page
// reached by a swipe.

export const SWIPE_PAGES = ['/', '/bandeja', '/rutinas', '/registro', '/ajustes'] as const;

export const SWIPE_MIN_DX = 70;
export const SWIPE_MAX_MS = 600;

export interface TouchPoint {
  x: number;
  y: number;
  t: number; // milliseconds
}

// +1 when the finger moved left (towards the next page), −1 when it moved
// right, 0 when the gesture is too slow, too short or too upright to count.
export function swipeDirection(start: TouchPoint, end: TouchPoint): 1 | -1 | 0 {
  if (end.t - start.t > SWIPE_MAX_MS) return 0;
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  if (Math.abs(dx) < SWIPE_MIN_DX || Math.abs(dx) < 1.5 * Math.abs(dy)) return 0;
  return dx < 0 ? 1 : -1;
}

// Where a swipe from `path` leads, or null at either end of the row and off
// it. Going back to Crónica opens its last tab, as if swiped back through it.
export function swipeTarget(path: string, direction: 1 | -1): string | null {
  const at = (SWIPE_PAGES as readonly string[]).indexOf(path);
  if (at < 0) return null;
  const to = SWIPE_PAGES[at + direction];
  if (to === undefined) return null;
  return to === '/registro' && direction === -1 ? '/registro?tab=logros' : to;
}

// The side a page slides in from: −1 (from the left) only when both pages are
// in the row and the new one comes earlier.
export function slideDirection(fromPath: string | null | undefined, toPath: string | null | undefined): 1 | -1 {
  const from = (SWIPE_PAGES as readonly string[]).indexOf(fromPath ?? '');
  const to = (SWIPE_PAGES as readonly string[]).indexOf(toPath ?? '');
  return from >= 0 && to >= 0 && to < from ? -1 : 1;
}

export function slideKeyframes(direction: 1 | -1): Keyframe[] {
  return [
    { transform: `translateX(${direction * 48}px)`, opacity: 0.15 },
    { transform: 'translateX(0)', opacity: 1 },
  ];
}

export const SLIDE_TIMING: KeyframeAnimationOptions = { duration: 220, easing: 'cubic-bezier(0.33, 1, 0.68, 1)' };

// A touch that starts in a text field or while a dialog is open is the
// field's or the dialog's, never a page swipe.
export function swipeBlocked(target: EventTarget | null, doc: Pick<Document, 'querySelector'>): boolean {
  const el = target as Element | null;
  if (el && typeof el.closest === 'function' && el.closest('input, textarea, select')) return true;
  return doc.querySelector('.modal-bg') !== null;
}
