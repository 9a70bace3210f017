// The rules of the settings screen's controls: how each stored value reads
// into its control and what the control stores.

import type { TextKey } from '$base/texts';

export type AjustesTab = 'general' | 'notificaciones' | 'datos' | 'avanzado';

// A reminder time "HH:MM" switches it on; anything else leaves it off.
export function reminderFrom(stored: string | null, defaultTime: string): { on: boolean; time: string } {
  return stored !== null && stored.includes(':') ? { on: true, time: stored } : { on: false, time: defaultTime };
}

export function reminderValue(on: boolean, time: string): string {
  return on ? time : 'off';
}

export const DEFAULT_NUDGE_HOURS = '13:00,17:00';
const HOUR = /^\d{2}:\d{2}$/;

// The nudge hours as shown: two-digit "HH:MM" texts, sorted as text, each
// once (an import or another device may have stored one twice).
export function nudgeHoursFrom(stored: string | null): string[] {
  const hours = (stored ?? DEFAULT_NUDGE_HOURS)
    .split(',')
    .map((p) => p.trim())
    .filter((p) => HOUR.test(p));
  return [...new Set(hours)].sort();
}

// The list with one more hour, or null when the input is no new "HH:MM".
export function addNudgeHour(list: readonly string[], hour: string): string[] | null {
  if (!HOUR.test(hour) || list.includes(hour)) return null;
  return [...list, hour].sort();
}

// Switches that are on unless the user switched them off.
export function onUnlessOff(stored: string | null): boolean {
  return stored !== 'off';
}

const protection = (value: string, short: TextKey, desc: TextKey) => ({ value, short, desc });

// In slider order.
export const PROTECTION_OPTIONS: ReadonlyArray<{ value: string; short: TextKey; desc: TextKey }> = [
  protection('off', 'prot_apagado_short', 'prot_apagado_desc'),
  protection('1', 'prot_1m_short', 'prot_1m_desc'),
  protection('3', 'prot_3m_short', 'prot_3m_desc'),
  protection('6', 'prot_6m_short', 'prot_6m_desc'),
  protection('12', 'prot_1a_short', 'prot_1a_desc'),
  protection('always', 'prot_todo_short', 'prot_todo_desc'),
];

// The option of a stored value: "3" when absent, three months when unknown.
export function protectionIndex(stored: string | null): number {
  const at = PROTECTION_OPTIONS.findIndex((o) => o.value === (stored ?? '3'));
  return at < 0 ? 2 : at;
}

export const AUTO_POSTPONE_OPTIONS = ['off', '0', '5', '10', '15', '30'] as const;

// The languages the select offers besides "System language": the active
// story's, or, while no story is compiled, every language the interface ships.
export function languageChoices(
  storyLanguages: readonly string[] | null | undefined,
  shipped: readonly string[],
): string[] {
  return [...(storyLanguages ?? shipped)];
}

// A language's name in that language itself.
export function languageName(code: string): string {
  if (code === 'es') return 'Español';
  if (code === 'en') return 'English';
  try {
    return new Intl.DisplayNames([code], { type: 'language' }).of(code) || code;
  } catch {
    return code;
  }
}

interface AccentColours {
  acento: string;
  acentoDefaultClaro?: string;
  acentoDefaultOscuro?: string;
}

// What an accent picker shows: the user's accent for its scheme, else the
// story's default for that scheme, then for the other, then its accent.
export function accentPickerColor(
  user: string | null,
  colores: AccentColours | null | undefined,
  dark: boolean,
): string {
  if (user) return user;
  const own = dark ? colores?.acentoDefaultOscuro : colores?.acentoDefaultClaro;
  const other = dark ? colores?.acentoDefaultClaro : colores?.acentoDefaultOscuro;
  return own || other || colores?.acento || '#b5790a';
}
