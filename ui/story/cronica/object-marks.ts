// Which diary entry earned each story object. An object earned by a level or
// an achievement goes on the entry just before the milestone that recorded
// it; the story's level n is the global level it began at plus n − 1, so the
// mark lands on the day the level was really reached. Objects whose
// milestone is missing (milestones stay on the device that recorded them)
// are placed by replaying the diary with a simple count of experience and
// work. Objects earned by chance, by date or by anything else are not placed.

import type { ItemActividad } from '../records';

export interface Milestone {
  kind: string; // "nivel" or "logro"
  ref: string; // the level as decimal text, or the achievement id
  ts: string; // local "YYYY-MM-DD HH:MM:SS"
}

export interface MarkableObject {
  id: string;
  otorga: unknown;
  // An object not earned now gets no mark (absent counts as earned).
  ganado?: boolean;
}

export interface EntryMarks<T> {
  item: ItemActividad;
  objetos: T[]; // in story order
}

// How long after an entry its milestone may come and still be its.
const MILESTONE_REACH_MS = 120_000;

type Earning = { por: 'nivel'; n: number } | { por: 'logro'; id: string };

// An object's one condition, when it is a level or an achievement.
function earning(otorga: unknown): Earning | null {
  const list = Array.isArray(otorga) ? otorga : [otorga];
  const c = list.length === 1 ? (list[0] as Record<string, unknown> | null) : null;
  if (typeof c !== 'object' || c === null) return null;
  if (c.por === 'nivel' && typeof c.n === 'number' && Number.isFinite(c.n)) return { por: 'nivel', n: c.n };
  if (c.por === 'logro' && typeof c.id === 'string' && c.id !== '') return { por: 'logro', id: c.id };
  return null;
}

// Notes and moods earn nothing of the journey.
const earnsWork = (item: ItemActividad) => item.kind !== 'note' && item.kind !== 'animo';

const LOCAL_TIME = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})/;

// A local time as milliseconds on one scale (the zone does not matter for a
// difference of two local times); NaN when it does not read.
function localMs(ts: string): number {
  const m = LOCAL_TIME.exec(ts);
  if (!m) return NaN;
  const [, y, mo, d, h, mi, s] = m.map(Number);
  return Date.UTC(y, mo - 1, d, h, mi, s);
}

const byTs = <T extends { ts: string }>(list: readonly T[]) =>
  [...list].sort((a, b) => (a.ts < b.ts ? -1 : a.ts > b.ts ? 1 : 0));

// The last of the entries (in time order) whose time is not after `ts`; a
// search, as a year of entries meets every object of the story.
function lastAtOrBefore(entries: readonly ItemActividad[], ts: string): ItemActividad | undefined {
  let lo = 0;
  let hi = entries.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (entries[mid].ts <= ts) lo = mid + 1;
    else hi = mid;
  }
  return entries[lo - 1];
}

// --- The replay ---

const levelFor = (xp: number, level: number) => {
  while (xp >= (5 * level * (level + 1)) / 2) level++;
  return level;
};

// What the replay can tell of an achievement: a counter and its threshold.
const COUNTED = /^(misiones|tareas|eventos)_([0-9]+)$/;

function replayTest(e: Earning): ((c: Counts) => boolean) | null {
  if (e.por === 'nivel') return (c) => c.level >= e.n;
  // A story's own first mission is the story id, "__" and the suffix.
  const cut = e.id.indexOf('__');
  const name = cut >= 0 ? e.id.slice(cut + 2) : e.id;
  if (name === 'primera_mision') return (c) => c.missions >= 1;
  const m = COUNTED.exec(e.id);
  if (!m) return null;
  const n = Number(m[2]);
  const counter = m[1] === 'misiones' ? 'missions' : m[1] === 'tareas' ? 'tasks' : 'others';
  return (c) => c[counter] >= n;
}

interface Counts {
  xp: number;
  level: number;
  missions: number;
  tasks: number;
  others: number;
}

// --- Placing ---

export function diaryObjectMarks<T extends MarkableObject>(
  items: readonly ItemActividad[],
  milestones: readonly Milestone[],
  objects: readonly T[],
  nivelBase: number | null,
): EntryMarks<T>[] {
  const entries = byTs(items).filter(earnsWork);
  const ordered = byTs(milestones);
  const marks = new Map<ItemActividad, Set<number>>();
  const attach = (item: ItemActividad, k: number) => {
    const set = marks.get(item) ?? new Set<number>();
    set.add(k);
    marks.set(item, set);
  };

  const replayed: Array<{ k: number; test: (c: Counts) => boolean }> = [];
  objects.forEach((o, k) => {
    if (o.ganado === false) return;
    const e = earning(o.otorga);
    if (e === null) return;
    const kind = e.por;
    const ref = e.por === 'nivel' ? String(nivelBase !== null ? nivelBase + e.n - 1 : e.n) : e.id;
    const milestone = ordered.find((m) => m.kind === kind && m.ref === ref);
    const latest = milestone ? lastAtOrBefore(entries, milestone.ts) : undefined;
    if (milestone && latest) {
      if (localMs(milestone.ts) - localMs(latest.ts) <= MILESTONE_REACH_MS) attach(latest, k);
      return;
    }
    const test = replayTest(e);
    if (test) replayed.push({ k, test });
  });

  if (replayed.length > 0) {
    const c: Counts = { xp: 0, level: 1, missions: 0, tasks: 0, others: 0 };
    const held = replayed.map((r) => r.test(c));
    for (const item of entries) {
      if (item.kind === 'task' && item.es_vuro) {
        c.xp += 5;
        c.missions += 1;
      } else {
        c.xp += 1;
        if (item.kind === 'task') c.tasks += 1;
        else c.others += 1;
      }
      c.level = levelFor(c.xp, c.level);
      replayed.forEach((r, j) => {
        if (!held[j] && r.test(c)) {
          held[j] = true;
          attach(item, r.k);
        }
      });
    }
  }

  return entries.flatMap((item) => {
    const set = marks.get(item);
    return set ? [{ item, objetos: [...set].sort((a, b) => a - b).map((k) => objects[k]) }] : [];
  });
}

// The objects of a merged run of entries: each once, in order.
export function runObjects<T extends { id: string }>(lists: readonly (readonly T[])[]): T[] {
  const seen = new Set<string>();
  return lists.flat().filter((o) => !seen.has(o.id) && !!seen.add(o.id));
}
