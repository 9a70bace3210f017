// The composer's state, shared with the event form that lives inside it: the
// line being typed and the feedback shown after a capture.

import { invoke } from '$base/invoke';
import type { CaptureKind } from './composer';
import { markIcon } from './composer';

export const MARK_MS = 900;
export const PULSE_MS = 350;
export const NOTED_MS = 2_200;

export interface CaptureMark {
  id: number;
  icon: string;
}

export interface ComposerState {
  input: string;
  focused: boolean;
  marks: CaptureMark[];
  pulse: boolean;
  // "Noted in Tasks" under a capture made during a focus session.
  noted: boolean;
  // The last capture's failure, shown until the line is edited.
  error: string;
}

export const composerState: ComposerState = $state({
  input: '',
  focused: false,
  marks: [],
  pulse: false,
  noted: false,
  error: '',
});

let nextMark = 0;
let pulseTimer: ReturnType<typeof setTimeout> | null = null;
let notedTimer: ReturnType<typeof setTimeout> | null = null;

// A mark floats up from the input and the input's frame pulses once.
export function showCaptureMark(kind: CaptureKind): void {
  const mark = { id: ++nextMark, icon: markIcon(kind) };
  composerState.marks.push(mark);
  setTimeout(() => (composerState.marks = composerState.marks.filter((m) => m.id !== mark.id)), MARK_MS);
  composerState.pulse = false;
  if (pulseTimer !== null) clearTimeout(pulseTimer);
  // Set on the next frame, so that a pulse already running starts again.
  requestAnimationFrame(() => {
    composerState.pulse = true;
    pulseTimer = setTimeout(() => (composerState.pulse = false), PULSE_MS);
  });
}

export function showNoted(): void {
  composerState.noted = true;
  if (notedTimer !== null) clearTimeout(notedTimer);
  notedTimer = setTimeout(() => (composerState.noted = false), NOTED_MS);
}

// The native side is told whether the line has the focus (only mobile builds
// act on it) and asked for the system's voice typing; neither answer matters.
export function reportComposerFocus(enfocado: boolean): void {
  composerState.focused = enfocado;
  invoke('notificar_composer_enfocado', { enfocado }).catch(() => {});
}

export function startVoiceTyping(): void {
  invoke('voice_typing').catch(() => {});
}
