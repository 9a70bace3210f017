// Crónica's story side as pure rules: the level card, the journey map's
// layout, the achievements tab and the diary's object marks. The screens
// read them with the gamification state, the active story's walk and the
// chronicle and milestones that Crónica loads.
//
// `mapLayout` takes the journey's hash and generator (`viajeHash`,
// `viajeRng`) and whether a node's picture resolves. `diaryObjectMarks`
// answers the entries that earned objects, oldest first; the diary keys them
// by entry and shows a merged run's `runObjects`. `storyDiaryMarks` is that
// rule read with the active story and its progress, as the diary draws it.
//
// Its components, which Crónica places: ./LevelCard.svelte,
// ./LogrosTab.svelte and ./ViajeTab.svelte.

export { levelCard, type LevelCard } from './level-card';
export {
  MAP_WIDTH,
  visibleCount,
  secondWalkCount,
  mapLayout,
  cubicAt,
  type FogBranch,
  type FogMark,
  type MapCurve,
  type MapDeps,
  type MapLayout,
  type MapNode,
  type MapNodeKind,
  type StepDots,
} from './journey-map';
export { itemsGrid, logrosGrid, logroIcon, type ItemCell, type LogroCell, type LogroIcon } from './logros-tab';
export { diaryObjectMarks, runObjects, type EntryMarks, type MarkableObject, type Milestone } from './object-marks';
export { storyDiaryMarks, type StoryMark } from './story-marks';
