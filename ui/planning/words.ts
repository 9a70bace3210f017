// Durations in words.

import { temaText, temaTextFmt } from '$story/texts';

// A remaining time of `minutes` in words, rounded the way a person says it:
// "a few minutes", "~25 min", "~1 h", "~1.5 h".
export function leftText(minutes: number): string {
  if (!(minutes >= 5)) return temaText('left_unos_min');
  if (minutes < 60) {
    return temaTextFmt('left_min', { n: Math.max(5, Math.round(minutes / 5) * 5) });
  }
  const h = Math.floor(minutes / 60);
  const rest = minutes - h * 60;
  if (rest < 15) return temaTextFmt('left_h', { h });
  if (rest < 45) return temaTextFmt('left_h_media', { h });
  return temaTextFmt('left_h', { h: h + 1 });
}
