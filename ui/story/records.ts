// The gamification records as the native commands answer them.

// `get_gamification`.
export interface GamificationState {
  xp: number;
  level: number;
  level_xp: number;
  next_level_xp: number;
  streak: number;
  best_streak: number;
  logros: string[];
  c_task: number;
  c_session: number;
  c_mision: number;
  c_event: number;
  c_note: number;
  c_animo: number;
}

// `award` and `unlock_logro`.
export interface AwardResult {
  xp: number;
  level: number;
  delta: number;
  leveled_up: boolean;
  new_logros: string[];
  streak: number;
  best_streak: number;
}

// An installed story package as `list_theme_packages` answers it: the text of
// its theme.json and its files as data addresses by name.
export interface ThemePackage {
  json: string;
  assets: Record<string, string>;
}

// One chronicle entry of `list_activity`: the diary's record.
export type { ItemActividad } from '../planning/records';
