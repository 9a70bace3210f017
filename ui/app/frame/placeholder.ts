// The capture bar's placeholder: a text key chosen by what the page is doing,
// shown as the key's first text, with now and then one of its other texts.

export type PlaceholderKey =
  'cap_ph_nombre_evento' | 'cap_ph_sesion' | 'cap_ph_bandeja' | 'cap_ph_evento' | 'cap_ph_nota' | 'cap_ph_inicio';

export const PLACEHOLDER_ROTATION_MS = 180_000;
export const PLACEHOLDER_OVERRIDE_MS = 30_000;

export function placeholderKey(route: string, eventFormOpen: boolean, sessionActive: boolean): PlaceholderKey {
  if (eventFormOpen) return 'cap_ph_nombre_evento';
  if (sessionActive) return 'cap_ph_sesion';
  if (route === '/bandeja') return 'cap_ph_bandeja';
  if (route === '/rutinas') return 'cap_ph_evento';
  if (route === '/registro') return 'cap_ph_nota';
  return 'cap_ph_inicio';
}

// Inicio's and Tareas' hints name the mission in the story's own word.
export function fillMissionWord(key: PlaceholderKey, text: string, missionWord: string): string {
  return key === 'cap_ph_inicio' || key === 'cap_ph_bandeja' ? text.split('{fm}').join(missionWord) : text;
}

// A rotation never shows the first text, which is the one shown at rest;
// null when the key has nothing else to show. `r` lies in [0, 1).
export function rotationPick(texts: readonly string[], r: number): string | null {
  if (texts.length < 2) return null;
  return texts[1 + Math.floor(r * (texts.length - 1))];
}
