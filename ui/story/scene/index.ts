// The story scene's rules: pure functions of the active story's `escena`,
// the journey and the clock, with every chance drawn from the source passed
// in. The scene component owns the timers and the drawing.
//
// Each render: `sceneContext` from an unlimited walk (and the story level,
// earned objects, achievements, variables, scheme, chosen paths, hour), then
// `sceneLayout` for the frame, the day's picks and the ephemeral obstacles
// showing (`crossingFractions`), and `drawOrder` with the current event.
// `needsFrameClock` tells whether the 450 ms frame clock must run, and
// `sceneClocks` which clocks run at all (the frames and the bands only while
// the page is visible, the scene animates and no ambient pause holds; the
// events also under the pause); `ephemeralObstacles` with `ephemeralWaitMs`
// and `ephemeralCrossingMs` drive the obstacles that come and go, and
// `nextContactMs` says when a crossing one next meets a character.
//
// Events: `eventCandidates`, a draw every `eventDelayMs`, `chooseEvent`, then
// `launchEvent`, whose `motion` is keyframes of numbers (taken a step at a
// time by `steppedFrames`, installed with `installKeyframes` under a
// `keyframesName`) or the name of one of the story's own keyframes.
// The scene is stacked in `sceneLayers`: a piece that spans the drawing or
// scrolls sideways by its own width is a strip
// (`stripPlan`: its copies, where it stands, its steps on the beat); other
// scrolling pieces are drawn at the `scrollCopies` that the band's
// `sceneView` needs, in `beatSteps`; every one starts at `alignedDelay`.
// The composer's colour: `composerColor`.
//
// Art comes back as the story's reference, after the scheme's or the
// character's option variant: it reaches the page only through
// `resolveArt`; a composer colour only through `storyStyleValue`.

export { sceneContext, type SceneContext, type SceneInputs } from './context';
export {
  FRAME_MS,
  DEFAULT_TOLERANCE,
  pointAt,
  distance,
  celestialFraction,
  readObstacle,
  obstacleFraction,
  ephemeralWaitMs,
  ephemeralCrossingMs,
  ephemeralFraction,
  reachChanges,
  type Obstacle,
  type ObstacleMode,
} from './geometry';
export {
  NO_PICKS,
  sceneLayout,
  needsFrameClock,
  drawOrder,
  composerColor,
  ephemeralObstacles,
  crossingFractions,
  nextContactMs,
  sceneClocks,
  type SceneClocks,
  type ComposerColor,
  type DailyPicks,
  type DrawnCharacter,
  type DrawnEvent,
  type DrawnPiece,
  type SceneDeps,
  type SceneLayout,
  type SceneMoment,
  type Scroll,
} from './layout';
export {
  eventCandidates,
  eventDelayMs,
  chooseEvent,
  launchEvent,
  type EventCandidate,
  type SceneEvent,
  type Size,
} from './events';
export {
  flightMotion,
  crossingMotion,
  erraticMotion,
  appearMotion,
  scrollMotion,
  routeMotion,
  storyAnimation,
  steppedFrames,
  EVENT_STEP_MS,
  keyframesName,
  keyframeSelector,
  keyframeDeclarations,
  installKeyframes,
  removeKeyframes,
  type Easing,
  type GeneratedKind,
  type Keyframe,
  type KeyframesSheet,
  type Motion,
  type ScrollMotion,
} from './motion';
export { type Point } from './read';
export { MAX_SCROLL_COPIES, sceneView, scrollCopies, type SceneView } from './band';
export {
  BEAT_MS,
  alignedDelay,
  beatSteps,
  isStrip,
  sceneLayers,
  stripPlan,
  type SceneLayer,
  type StripMotion,
  type StripPlan,
} from './strip';
export { type Holds, type PickVariant, type WalkNode, type WalkOption, type WalkResult } from './walk';
