// The capture operations behind the composer, shared with the screens: a
// typed line becomes a task (its leading marks decide what follows), a diary
// note or a link to save, and a chosen level a mood. Each rejects with the
// failing command's text, so the caller keeps what the user typed.

import { goto } from '$app/navigation';
import { invoke } from '$base/invoke';
import { bumpTick } from '$base/ui-state.svelte';
import { planningState } from './planning-state.svelte';
import { askForSession, startTaskNow } from './engine.svelte';
import { findAmbitoInText, splitAmbitoTag } from './horarios';
import { horariosState } from './horarios-state.svelte';
import type { Esfuerzo, Tarea } from './records';
import { awardAndCheckLogros, unlockLogro } from '$story/rewards';

export type TaskMode = 'plain' | 'mission' | 'start-now' | 'mission-and-session';

export interface TaskLine {
  mode: TaskMode;
  body: string;
  // The shortcut's achievement, requested as soon as its prefix is seen.
  logro: string | null;
}

// Only the first matching prefix is taken: "! !x" is a mission named "!x".
const PREFIXES: ReadonlyArray<[string, TaskMode, string]> = [
  ['!!!', 'mission-and-session', 'atajo_sesion'],
  ['!!', 'start-now', 'atajo_activar'],
  ['!', 'mission', 'atajo_vuro'],
  ['-', 'plain', 'atajo_guion'],
  ['*', 'plain', 'atajo_asterisco'],
];

export function parseTaskLine(line: string): TaskLine {
  const trimmed = line.trim();
  for (const [prefix, mode, logro] of PREFIXES) {
    if (trimmed.startsWith(prefix)) return { mode, body: trimmed.slice(prefix.length).trim(), logro };
  }
  return { mode: 'plain', body: trimmed, logro: null };
}

// A line that is one web address and nothing else.
export function isLinkText(text: string): boolean {
  const t = text.trim();
  return !/\s/.test(t) && (t.startsWith('http://') || t.startsWith('https://') || t.startsWith('www.'));
}

// A "www." address is fetched over https.
export function linkAddress(text: string): string {
  return text.startsWith('http://') || text.startsWith('https://') ? text : 'https://' + text;
}

function requestLogro(id: string) {
  unlockLogro(id).catch(() => {});
}

// Awards come after the entry is stored; one that fails takes nothing back.
async function awardQuietly(...args: Parameters<typeof awardAndCheckLogros>) {
  try {
    await awardAndCheckLogros(...args);
  } catch {
    // The entry stands; only the award is missing.
  }
}

export async function captureTask(line: string): Promise<void> {
  if (line.trim() === '') return;
  const { mode, body, logro } = parseTaskLine(line);
  if (logro) requestLogro(logro);
  if (body === '') return;
  const tag = splitAmbitoTag(body, horariosState.horarios);
  const text = tag.clean;
  if (text === '') return;
  const ambito = tag.ambito ?? horariosState.actual ?? findAmbitoInText(text, horariosState.horarios);
  const task = await invoke<Tarea>('add_task', { text, ambito });
  planningState.justAdded = task.id;
  // The task is stored from here on: the screens show it even when making it
  // the mission fails.
  try {
    if (mode === 'start-now') startTaskNow(task);
    if (mode === 'mission' || mode === 'mission-and-session') await invoke('set_vuro', { id: task.id });
    if (mode === 'mission-and-session') askForSession(task.id);
  } finally {
    bumpTick();
  }
}

export async function captureNote(line: string): Promise<void> {
  const text = line.trim().replace(/^#\s*/, '');
  if (text === '') return;
  if (isLinkText(text)) {
    const url = linkAddress(text);
    let titulo: unknown = null;
    try {
      titulo = await invoke<string>('titulo_para_url', { url });
    } catch {
      // The typed text stands in for the title.
    }
    planningState.sharedNota = { titulo: typeof titulo === 'string' && titulo !== '' ? titulo : text, url };
    await goto('/registro');
    return;
  }
  const ambito = horariosState.actual ?? findAmbitoInText(text, horariosState.horarios);
  await invoke('add_note', { text, ambito });
  await awardQuietly('note');
  bumpTick();
}

export async function captureMood(level: Esfuerzo): Promise<void> {
  await invoke('add_mood', { nivel: level, ambito: null });
  await awardQuietly('animo');
  bumpTick();
}
