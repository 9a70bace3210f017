// The level card at the top of Crónica: the global level, the experience,
// the best streak and how far the current level has been filled.

import { countKey } from '$base/texts';
import type { GamificationState } from '../records';

export interface LevelCard {
  level: number;
  xp: number;
  // The best streak in days and the text key that words it; null for none.
  bestStreak: { n: number; key: 'mejor_racha_singular' | 'mejor_racha_plural' } | null;
  percent: number; // of the current level, 0 to 100
}

export function levelCard(state: GamificationState): LevelCard {
  const span = Math.max(1, state.next_level_xp - state.level_xp);
  const percent = Math.round(((state.xp - state.level_xp) / span) * 100);
  const best = state.best_streak;
  return {
    level: state.level,
    xp: state.xp,
    bestStreak: best > 0 ? { n: best, key: countKey('mejor_racha', best) } : null,
    // Experience below the level's start (data from an older rule) shows an empty bar.
    percent: Number.isFinite(percent) ? Math.min(100, Math.max(0, percent)) : 0,
  };
}
