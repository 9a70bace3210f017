// The composer's rules: what Enter makes of the typed line, when the
// capture-type buttons appear, and the marks that float up.

import { screenForPath } from '$base/nav';

export type CaptureKind = 'task' | 'note' | 'event';

export interface SubmitPlan {
  kind: CaptureKind;
  // The text handed to the capture.
  text: string;
  // What the input shows while the capture runs: unchanged when absent. The
  // line itself is cleared only once its capture succeeded.
  input?: string;
  // A shortcut's achievement, requested at once.
  logro?: string;
}

// Where the composer stands when the line is submitted.
export interface ComposerScene {
  path: string;
  sessionActive: boolean;
}

export function planSubmit(input: string, scene: ComposerScene): SubmitPlan {
  const line = input.trim();
  if (line.startsWith('#')) return { kind: 'note', text: line.slice(1).trim(), logro: 'atajo_nota' };
  if (line.startsWith('@')) {
    const name = line.slice(1).trim();
    return { kind: 'event', text: name, input: name, logro: 'atajo_evento' };
  }
  // A shortcut, or anything typed during a focus session, is a task.
  if (/^[-*!]/.test(line) || scene.sessionActive) return { kind: 'task', text: line };
  const screen = screenForPath(scene.path);
  return { kind: screen === 'rutinas' ? 'event' : screen === 'registro' ? 'note' : 'task', text: line };
}

// The three buttons that choose what a plain line on Inicio becomes.
export function showsCaptureTypes(input: string, scene: ComposerScene & { focused: boolean }): boolean {
  const line = input.trim();
  return scene.focused && scene.path === '/' && line !== '' && !scene.sessionActive && !/^[-*!#@]/.test(line);
}

export function markIcon(kind: CaptureKind): string {
  return kind === 'task' ? '✓' : kind === 'event' ? '📅' : '📄';
}

// A soft keyboard closing: the viewport grew by more than 100 px.
export function keyboardClosed(previousHeight: number, height: number): boolean {
  return height - previousHeight > 100;
}
