// The journey generator: pure functions of a compiled story and the user's
// progress, with no state and no storage of their own (the daily pick keeps
// its choice through the settings functions it is handed).
//
// `walkViaje(story, inputs, visible)` walks the journey; `countAnchorsReached`
// is the `nodo` count of story conditions; `storyObjects`, `earnedObjectIds`
// and `newlyEarnedObjects` say which objects are earned and how (`comoGanar`
// is a dictionary key and its values, for the story-aware text lookup);
// `apareceHolds` tests an `otorga` or `aparece` against a context, with the
// day's chance pick from `dailyAzarPick`; `clockConditions` reads the
// interface clock for a context's date and hour.

export { viajeHash, viajeRng } from './rng';
export { apareceHolds, clockConditions, type CondicionContexto } from './conditions';
export {
  storyObjects,
  earnedObjectIds,
  newlyEarnedObjects,
  comoGanar,
  storyLevelFrom,
  type ComoGanar,
  type EarnInputs,
  type StoryObject,
} from './objects';
export {
  walkViaje,
  countAnchorsReached,
  MAX_ITERATIONS,
  type AnclaPendiente,
  type OpcionCamino,
  type ViajeInputs,
  type ViajeNodo,
  type ViajeResultado,
} from './walk';
export { dailyAzarPick, azarDateKey, azarIdKey, type AzarItem, type DailyPickIO } from './daily-pick';
