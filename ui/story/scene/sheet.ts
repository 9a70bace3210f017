// The page's one style element for the scene's generated keyframes (flights,
// scrolling bands, obstacles crossing): there while some keyframes are in it,
// gone with the last one.

import { installKeyframes, keyframesName, removeKeyframes, type GeneratedKind, type Keyframe } from './motion';

const ELEMENT = 'escena-keyframes';
let serial = 0;

function sheet(create: boolean): CSSStyleSheet | null {
  let element = document.getElementById(ELEMENT);
  if (!(element instanceof HTMLStyleElement)) {
    if (!create) return null;
    element = document.createElement('style');
    element.id = ELEMENT;
    document.head.appendChild(element);
  }
  return (element as HTMLStyleElement).sheet;
}

// Installs the keyframes under a fresh name of their kind and answers it.
export function addSceneKeyframes(kind: GeneratedKind, frames: readonly Keyframe[]): string {
  const name = keyframesName(kind, ++serial);
  const target = sheet(true);
  if (target) installKeyframes(target, name, frames);
  return name;
}

export function dropSceneKeyframes(name: string): void {
  const target = sheet(false);
  if (!target) return;
  removeKeyframes(target, name);
  if (target.cssRules.length === 0) document.getElementById(ELEMENT)?.remove();
}
