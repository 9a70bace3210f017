// The page's styling layer as the story engine touches it: properties and
// one class on the root element, and one style element whose rules are
// inserted through the style sheet's own rule interface, never as markup.

import { keyframesBlocks } from './keyframes';
import { styleValueAllowed } from './style-values';

const KEYFRAMES_ELEMENT = 'tema-keyframes';

const root = () => document.documentElement;

export function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-color-scheme: dark)').matches;
}

// A change of the system's colour scheme, the page becoming visible again and
// the window gaining focus.
export function onSchemeTriggers(run: () => void): void {
  window.matchMedia?.('(prefers-color-scheme: dark)').addEventListener('change', run);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') run();
  });
  window.addEventListener('focus', run);
}

export function setDarkClass(dark: boolean): void {
  root().classList.toggle('oscuro', dark);
}

// A property written on the root restyles the whole page, which with a year
// of rows drawn costs a frame or more: one that would not change is left
// alone (the progress numbers are all written again whenever one moves).
export function setRootStyle(name: string, value: string | null): void {
  const style = root().style;
  if (value === null) {
    if (style.getPropertyValue(name) !== '') style.removeProperty(name);
  } else if (style.getPropertyValue(name) !== value) style.setProperty(name, value);
}

function keyframesSheet(): CSSStyleSheet | null {
  let element = document.getElementById(KEYFRAMES_ELEMENT);
  if (!(element instanceof HTMLStyleElement)) {
    element = document.createElement('style');
    element.id = KEYFRAMES_ELEMENT;
    document.head.appendChild(element);
  }
  return (element as HTMLStyleElement).sheet;
}

// A declaration inside a keyframe may load nothing that a style value may not.
function dropForbiddenDeclarations(rule: CSSRule, dataOnly: boolean): void {
  if (!(rule instanceof CSSKeyframesRule)) return;
  for (const frame of Array.from(rule.cssRules)) {
    const style = (frame as CSSKeyframeRule).style;
    for (let i = style.length - 1; i >= 0; i--) {
      const name = style.item(i);
      if (!styleValueAllowed(style.getPropertyValue(name), dataOnly)) style.removeProperty(name);
    }
  }
}

// The story's @keyframes blocks (already checked to be nothing else), each
// inserted as one rule; a block the sheet refuses is left out. An empty text
// empties the element. `dataOnly`: the story may load data addresses only.
export function setKeyframes(text: string, dataOnly = false): void {
  const sheet = keyframesSheet();
  if (!sheet) return;
  while (sheet.cssRules.length > 0) sheet.deleteRule(0);
  for (const block of keyframesBlocks(text) ?? []) {
    try {
      const at = sheet.insertRule(block, sheet.cssRules.length);
      dropForbiddenDeclarations(sheet.cssRules[at], dataOnly);
    } catch {
      // Not a rule the sheet can read.
    }
  }
}
