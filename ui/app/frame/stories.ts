// The built-in stories, registered as the root layout module loads: once the
// stored language's texts are in memory (texts come one language at a time),
// every pack is compiled for it, in order; the default story shows at once,
// the others wait as stand-ins until first shown, and the engine's start-up
// then turns to the stored choice.

import { storyEngine, type StoryEngine } from '$story';
import { createBuiltinPacks } from '$story/builtin';

export async function registerBuiltinStories(
  engine: StoryEngine = storyEngine,
  builtin = createBuiltinPacks(),
): Promise<void> {
  engine.addLanguageLoader(builtin.loadTexts);
  await engine.startLanguage();
  for (const { pack, flags } of await builtin.registrations()) engine.registerTemaPack(pack, flags);
}
