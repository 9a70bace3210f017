// The interface's view of the gamification state, and the one way screens
// award work and unlock achievements. An award calls the native `award`,
// walks the journey on by the experience won, reloads the state and runs the
// active story's achievement rules. Nothing here reports an error: a failed
// command leaves the store as it was and the caller carries on.

import { setRewards, type AwardKind } from './rewards';
import { invoke } from '$base/invoke';
import { parseJson } from '$base/own';
import { sameRecord } from '$base/same';
import { getSetting, setSetting } from '$base/settings';
import { buildLogros, buildLogrosGrupos, ruleApplies, ruleHolds, type LogroDef, type RuleContext } from './logros';
import type { TemaCompilado } from './pack';
import { addViajePasos, storyCounter, storyProgress, type StoryProgress } from './progress.svelte';
import type { AwardResult, GamificationState, ItemActividad } from './records';
import { temaState, type TemaStateRecord } from './tema-state.svelte';
import { temaText } from './texts';
import { createWriteQueue } from './write-queue';

class GamificationRecord {
  state: GamificationState | null = $state.raw(null);
  // The last result that brought experience; the reward toast shows it.
  flash: AwardResult | null = $state.raw(null);
  flashSeq = $state(0);
}

// A mood counts as a note and a mission as a task for the rules.
const RULE_KIND: Readonly<Record<string, string>> = { mision: 'task', animo: 'note' };

const localToday = (now = new Date()) =>
  `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;

const VISITED = 'temas_visitados';
const VISIT_THRESHOLDS: ReadonlyArray<readonly [number, string]> = [
  [1, 'tema_nuevo_1'],
  [3, 'tema_nuevo_3'],
  [5, 'tema_nuevo_5'],
];

// The store over one active-story record and its progress: the page has one
// (`gamification`); a test makes a fresh one. Every function below works on
// the page's store unless handed another as its last argument.
export class Gamification {
  readonly gamificationState = new GamificationRecord();
  readonly queueForKey = createWriteQueue();
  // The catalogue of the active story, built again when the story changes.
  catalogue: { id: string; pack: TemaCompilado | null; logros: Map<string, LogroDef>; grupos: string[][] } | null =
    null;

  constructor(
    readonly temaState: TemaStateRecord,
    readonly progress: StoryProgress,
  ) {}

  current() {
    const id = this.temaState.id;
    const pack = this.temaState.actual;
    if (!this.catalogue || this.catalogue.id !== id || this.catalogue.pack !== pack) {
      this.catalogue = { id, pack, logros: buildLogros(id, pack), grupos: buildLogrosGrupos(id, pack) };
    }
    return this.catalogue;
  }
}

export const gamification = new Gamification(temaState, storyProgress);
// The page's record, read in markup and `$derived`.
export const { gamificationState } = gamification;

// Every achievement the interface knows for the active story, in catalogue order.
export function LOGROS(g: Gamification = gamification): ReadonlyMap<string, LogroDef> {
  return g.current().logros;
}

// The achievements in their display groups.
export function LOGROS_GRUPOS(g: Gamification = gamification): readonly (readonly string[])[] {
  return g.current().grupos;
}

// A story's firsts ("story__suffix") share the label of their suffix.
export function logroLabel(id: string, g: Gamification = gamification): string {
  const cut = id.indexOf('__');
  const key = 'logro_' + (cut >= 0 ? id.slice(cut + 2) : id);
  return temaText(key, LOGROS(g).get(id)?.label ?? id);
}

export function refreshGamification(g: Gamification = gamification): Promise<void> {
  return takeState(g.progress.gamificationReads.current(), g);
}

async function takeState(read: Promise<GamificationState>, g: Gamification): Promise<void> {
  try {
    const next = await read;
    // An equal state keeps the object held, so the journey's walk, the
    // earned objects and the marks worked out from it are not worked out again.
    const held = g.gamificationState.state;
    if (!held || !next || !sameRecord(held, next)) g.gamificationState.state = next;
  } catch {
    // The state stays as it was.
  }
}

// The experience walks the journey on and the state is read again before
// the result is announced, so whoever follows the flash (the reward toast,
// today's counts) sees the journey and the state as the award left them.
async function takeResult(result: AwardResult, g: Gamification = gamification): Promise<void> {
  const brought = result.delta > 0;
  if (brought) await addViajePasos(g.temaState.id, result.delta, g.progress);
  await takeState(g.progress.gamificationReads.afterChange(), g);
  if (!brought) return;
  g.gamificationState.flash = result;
  g.gamificationState.flashSeq += 1;
}

export async function awardAndCheckLogros(
  kind: AwardKind | string,
  detail?: string | null,
  g: Gamification = gamification,
): Promise<void> {
  try {
    await takeResult(await invoke<AwardResult>('award', { kind, detail: detail ?? null }), g);
    await checkLogroReglas(Object.hasOwn(RULE_KIND, kind) ? RULE_KIND[kind] : kind, undefined, g);
  } catch {
    // Nothing awarded, or nothing more to check.
  }
}

// An id already held answers no experience: nothing shows, nothing is added.
export async function unlockLogro(id: string, g: Gamification = gamification): Promise<void> {
  try {
    await takeResult(await invoke<AwardResult>('unlock_logro', { id }), g);
  } catch {
    // Not unlocked this time.
  }
}

// Walks the catalogue and unlocks every achievement whose rule holds for this
// kind of call (held ones too: the native side answers them with nothing).
// The chronicle is read at most once, when a rule first needs it; a failed
// read skips that rule, and the next rule that needs it reads again.
export async function checkLogroReglas(
  kind: string,
  detail?: RuleContext['detail'],
  g: Gamification = gamification,
): Promise<void> {
  const ctx: RuleContext = {
    kind,
    detail,
    state: g.gamificationState.state,
    storyCounter: (value, name) => storyCounter(value, name, g.progress),
    today: localToday(),
  };
  let chronicle: ItemActividad[] | null = null;
  for (const [id, def] of [...LOGROS(g)]) {
    if (def.regla === undefined || def.regla === null) continue;
    const { applies, needsChronicle } = ruleApplies(def.regla, kind, ctx.state !== null);
    if (!applies) continue;
    if (needsChronicle && chronicle === null) {
      try {
        chronicle = await invoke<ItemActividad[]>('list_activity');
      } catch {
        continue;
      }
    }
    if (ruleHolds(def.regla, ctx, chronicle ?? [])) await unlockLogro(id, g);
  }
}

// Records a story the user activated and unlocks the "stories tried" achievements.
export async function markTemaVisitado(id: string, g: Gamification = gamification): Promise<void> {
  try {
    const visited = await g.queueForKey(VISITED, async () => {
      const stored = parseJson(await getSetting(VISITED));
      const list = Array.isArray(stored) ? stored : [];
      if (list.includes(id)) return list;
      await setSetting(VISITED, JSON.stringify([...list, id]));
      return [...list, id];
    });
    for (const [n, logro] of VISIT_THRESHOLDS) if (visited.length >= n) await unlockLogro(logro, g);
  } catch {
    // Nothing recorded.
  }
}

// Day planning awards through its own seam; this store answers it.
setRewards({
  award: (kind, detail) => awardAndCheckLogros(kind, detail),
  unlock: (id) => unlockLogro(id),
  check: (kind, detail) => checkLogroReglas(kind, detail),
});
