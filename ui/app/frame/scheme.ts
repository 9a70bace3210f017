// The page's scheme: the story's once a story is active, the system's until
// then. The page's ground turns dark for a dark system too when the story in
// force gives no ground of its own, so a light story over a dark system keeps
// its own light colours while its bare ground follows the system.

import type { SchemeInputs } from './tint';

export interface SchemeStory {
  actual: object | null;
  oscuro: boolean;
  fondoApp: string;
  suave: string;
}

export function pageScheme(story: SchemeStory, systemDark: boolean): { dark: boolean; ground: SchemeInputs } {
  return {
    dark: story.actual ? story.oscuro : systemDark,
    ground: { fondoApp: story.fondoApp, suave: story.suave, dark: story.oscuro || systemDark },
  };
}
