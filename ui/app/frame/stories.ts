// The built-in stories, registered as the root layout module loads: once the
// stored language's texts are in memory (texts come one language at a time),
// every pack is compiled for it, in order; the default story shows at once,
// the others wait as stand-ins until first shown, and the engine's start-up
// then turns to the stored choice.

import { addLanguageLoader, registerTemaPack, startLanguage, storyEngine, type StoryEngine } from '$story';
import { createBuiltinPacks } from '$story/builtin';

export async function registerBuiltinStories(
  engine: StoryEngine = storyEngine,
  builtin = createBuiltinPacks(),
): Promise<void> {
  addLanguageLoader(builtin.loadTexts, engine);
  await startLanguage(engine);
  for (const { pack, flags } of await builtin.registrations()) registerTemaPack(pack, flags, engine);
}
