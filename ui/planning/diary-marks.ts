// Story objects earned at a diary entry, drawn after its title. Placing them
// is the journey's work (it reads the milestones and the active story's
// objects); until it registers its placer no entry carries a mark.

import type { ItemActividad } from './records';

export interface Hito {
  kind: string;
  ref: string;
  ts: string;
}

export interface ObjectMark {
  // The object's icon; the placer falls back to the story's generic object, then "🎁".
  icono: string;
  nombre: string;
}

export type ObjectMarkPlacer = (
  entries: readonly ItemActividad[],
  milestones: readonly Hito[],
) => Map<string, ObjectMark[]>;

let placer: ObjectMarkPlacer | null = null;

export function setDiaryObjectMarks(next: ObjectMarkPlacer | null): void {
  placer = next;
}

// Marks by entry key.
export function diaryObjectMarks(
  entries: readonly ItemActividad[],
  milestones: readonly Hito[],
): Map<string, ObjectMark[]> {
  return placer ? placer(entries, milestones) : new Map();
}
