// What the story engine and the gamification store offer the rest of the
// interface.
//
// The layer's entry points, the only story paths the other layers import
// (app/layers.test.ts holds them to this list):
//   $story              this face
//   $story/texts        the story's texts: `temaText`, `temaTextFmt`, `temaTextList`
//   $story/rewards      the awards seam day planning reaches (below)
//   $story/builtin      the built-in stories (below)
//   $story/cronica      Crónica's story rules, and the diary's marks
//   components placed by the frame and the screens, each its own module so
//   that a screen loaded later keeps it out of the first script:
//     $story/JourneyCard.svelte, $story/StoryScene.svelte (Inicio, the focus
//     session), $story/RewardToast.svelte (the frame loads it when first
//     needed), $story/ClimaLayers.svelte (the frame),
//     $story/cronica/LevelCard.svelte, $story/cronica/LogrosTab.svelte,
//     $story/cronica/ViajeTab.svelte (Crónica)
//   $story/testing      tests' helpers, for test files only
// A test may also mock a story module by its own path.
//
// The page's story engine is `storyEngine`, its progress `storyProgress` and
// its gamification store `gamification`; each module's functions work on the
// page's one. `new StoryEngine()` (with its own `StoryProgress`, and a
// `Gamification` over both) makes another with its own registry, active story
// and progress, which is what a test wants: it hands that one to each
// function as the last argument.
//
// Records (reactive; read them in markup or `$derived`):
//   temaState          the active story: `id`, `actual` (its compiled pack or
//                      null), `oscuro`, `fondoApp`, `suave`
//   storyEngine.temaRegistry
//                      every compiled pack by id, in registration order (`listTemas`)
//   gamificationState  the last `get_gamification` answer (`state`), the last
//                      result that brought experience (`flash`) and `flashSeq`
//   viajeState         the active story's journey steps, chosen paths and baselines
//   viajeSeed, temaVars
//
// Awards: screens award finished work with `awardAndCheckLogros(kind, detail)`
// and unlock with `unlockLogro(id)` (day planning reaches both through
// $story/rewards); a scene event click runs
// `checkLogroReglas('click_evento', { eventId })`.
//
// Built-in stories ($story/builtin): their texts come one language at a time,
// so the root layout hands the engine their loader (`addLanguageLoader`),
// waits for the stored language (`startLanguage`, which loads that language's
// texts), then hands each pack to `registerTemaPack(pack, flags)` in their
// order; registering the default story ("montana") shows it at once. The
// others are registered by a stand-in (id, colours, names) with the flag
// `whole`: the engine loads the whole pack before the story is first shown
// (`prepareTema`, which the stories list calls ahead of a choice). A later
// import or installed package of the same id replaces a built-in story in
// place. `loadLanguage` brings a language's texts into memory ahead of a
// choice.
//
// The journey reads the compiled pack's `objetos`, `viaje` (anchors with
// their forks), `gen`, `logros` and `variables`, the active story's
// `viajeState` (steps, chosen paths, level baseline) with `storyLevel`, and
// `viajeSeed.seed`; it records a fork choice with `setViajeCamino`. Art goes
// through `resolveArt`, a per-scheme pair through `pickVariant`, an object's
// icon through `objectIcon`, and a story's own style values through
// `storyStyleValue`; none of them ever gives an address outside the page.
// `setRootStyle` writes one property on the root element, the frame's as
// much as the story's, and leaves one that would not change alone.
//
// The journey on the page (./journey-state.svelte): `journeyInputs`,
// `defaultWalk`, `earnedObjects` and `climaContext` read the records above,
// `journeyKnown` tells the journey apart from a moment of its loading;
// `pickClimaAzar` asks for the day's weather pick, which `climaPickFor`
// answers, and `climaLayers` with `climaLayerStyle` (./weather) say which
// weather layers show and how.

export { temaState, DEFAULT_TEMA, type TemaCompilado, type PaletaEntry, type TemaColores } from './tema-state.svelte';
export * from './engine.svelte';
export { compileTemaPack, isKeyframesOnly, packLanguages, ID_RULE } from './pack';
export { resolveArt, pickVariant, objectIcon, type ObjectIcon } from './art';
export { rewriteCssUrls, storyStyleValue, type PackOrigin } from './style-values';
export { setRootStyle } from './page-style';
export * from './progress.svelte';
export * from './gamification.svelte';
export type { AwardResult, GamificationState, ItemActividad, ThemePackage } from './records';
export {
  journeyInputs,
  defaultWalk,
  journeyKnown,
  earnedObjects,
  climaContext,
  pickClimaAzar,
  climaPickFor,
} from './journey-state.svelte';
export { climaLayers, climaLayerStyle, type ClimaCapa } from './weather';
