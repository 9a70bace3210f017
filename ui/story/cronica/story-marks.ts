// The active story's earned objects on the diary entries that earned them,
// as the diary draws them: each object's icon text and name. It reads the
// active story and its progress, so a diary that calls it while rendering
// follows them.

import { resolveArt } from '../art';
import { storyObjects } from '../journey';
import { earnInputs } from '../journey-state.svelte';
import { viajeState } from '../progress.svelte';
import type { ItemActividad } from '../records';
import { temaState } from '../tema-state.svelte';
import { diaryObjectMarks, type Milestone } from './object-marks';

export interface StoryMark {
  icono: string;
  nombre: string;
}

// The story's generic object when it is a text (an image does not fit the
// diary's line), else a gift.
function genericIcon(): string {
  const generico = temaState.actual?.objetoGenerico;
  return typeof generico === 'string' && generico !== '' && resolveArt(generico) === null ? generico : '🎁';
}

export function storyDiaryMarks(
  items: readonly ItemActividad[],
  milestones: readonly Milestone[],
): Array<{ item: ItemActividad; marks: StoryMark[] }> {
  const story = temaState.actual;
  const earn = earnInputs();
  // Only earned objects are marked, which needs the gamification state.
  if (!story || !earn) return [];
  const objects = storyObjects(story, earn);
  const fallback = genericIcon();
  return diaryObjectMarks(items, milestones, objects, viajeState.nivelBase).map(({ item, objetos }) => ({
    item,
    marks: objetos.map((o) => ({
      icono: typeof o.icono === 'string' && o.icono !== '' ? o.icono : fallback,
      nombre: o.nombre,
    })),
  }));
}
