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

// One chronicle entry as `list_activity` answers it, newest first: the diary's
// record, which the achievement rules read too.
export interface ItemActividad {
  // "task", "session", "trabajo", or the journal's own kind ("note", "animo", "event").
  kind: string;
  // The row id in the entry's own table: ids of different kinds may coincide.
  id: number;
  text: string;
  // Local "YYYY-MM-DD HH:MM:SS".
  ts: string;
  es_vuro: boolean;
  esfuerzo: string;
  ambito: string | null;
  minutes: number | null;
}
