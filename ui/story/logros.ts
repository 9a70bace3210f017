// The achievements the interface knows for a story, their display groups, and
// the rules by which the interface unlocks the ones the native award engine
// does not. Pure: the store (./gamification.svelte.ts) supplies the state,
// the story's counters and the chronicle.

import type { TemaCompilado } from './pack';
import type { CounterName } from './progress.svelte';
import type { GamificationState, ItemActividad } from './records';

export interface LogroDef {
  // An emoji; a story's own may give an image address or a light/dark pair.
  icon: unknown;
  // The label shown when the dictionary has none.
  label: string;
  regla?: unknown;
}

// id, icon, fallback label, group. The native award engine unlocks the
// counter, streak and level ones; the interface the shortcuts and stories.
const BUILT_IN: ReadonlyArray<readonly [string, string, string, number]> = [
  ['misiones_10', '🏅', '10 misiones', 0],
  ['misiones_25', '🏆', '25 misiones', 0],
  ['misiones_100', '👑', '100 misiones', 0],
  ['concentraciones_10', '🔟', '10 concentraciones', 1],
  ['concentraciones_50', '💎', '50 concentraciones', 1],
  ['concentraciones_100', '🌟', '100 concentraciones', 1],
  ['concentraciones_250', '🚀', '250 concentraciones', 1],
  ['tareas_10', '✅', '10 tareas', 2],
  ['tareas_50', '📚', '50 tareas', 2],
  ['tareas_100', '🗂️', '100 tareas', 2],
  ['tareas_500', '🧰', '500 tareas', 2],
  ['eventos_10', '📅', '10 eventos', 3],
  ['eventos_50', '🗓️', '50 eventos', 3],
  ['notas_10', '📝', '10 notas', 4],
  ['notas_50', '📔', '50 notas', 4],
  ['notas_100', '📖', '100 notas', 4],
  ['notas_500', '📜', '500 notas', 4],
  ['racha_3', '🔥', 'Racha de 3 días', 5],
  ['racha_7', '⚡', 'Racha de 7 días', 5],
  ['racha_14', '🌪️', 'Racha de 14 días', 5],
  ['racha_30', '🏔️', 'Racha de 30 días', 5],
  ['nivel_5', '⭐', 'Nivel 5', 6],
  ['nivel_10', '✨', 'Nivel 10', 6],
  ['nivel_25', '🌠', 'Nivel 25', 6],
  ['nivel_50', '🌌', 'Nivel 50', 6],
  ['atajo_guion', '➖', 'Atajo Tarea (-)', 8],
  ['atajo_asterisco', '✳️', 'Atajo Tarea (*)', 9],
  ['atajo_vuro', '🎯', 'Atajo Vuro (!)', 10],
  ['atajo_activar', '▶️', 'Atajo Activar (!!)', 11],
  ['atajo_sesion', '🧠', 'Atajo Sesión (!!!)', 12],
  ['atajo_nota', '📝', 'Atajo Nota (#)', 13],
  ['atajo_evento', '📅', 'Atajo Evento (@)', 14],
  ['tema_nuevo_1', '🗺️', 'Nueva historia', 15],
  ['tema_nuevo_3', '🧭', '3 historias distintas', 15],
  ['tema_nuevo_5', '🌍', '5 historias distintas', 15],
];

const BASE_GROUP_COUNT = 16; // group 7 (moods) stays empty

// Each story's own first steps: the achievement id is the story id, two
// underscores and the suffix; each unlocks once the story's own counter is 1.
const FIRSTS: ReadonlyArray<readonly [string, string, string, CounterName, number]> = [
  ['primera_mision', '🎯', 'Primera misión', 'c_mision', 0],
  ['primera_concentracion', '🧠', 'Primera concentración', 'c_session', 1],
  ['primera_tarea', '🌱', 'Primera tarea', 'c_task', 2],
  ['primer_evento', '🔔', 'Primer evento', 'c_event', 3],
  ['primera_nota', '🖋️', 'Primera nota', 'c_note', 4],
];

const GROUP_BY_NAME: Readonly<Record<string, number>> = {
  misiones: 0,
  concentraciones: 1,
  tareas: 2,
  eventos: 3,
  notas: 4,
  racha: 5,
  nivel: 6,
  animo: 7,
};

export const firstId = (tema: string, suffix: string) => `${tema}__${suffix}`;

// The catalogue of a story: the built-in entries, the story's firsts, then
// its own achievements; a later entry of an id replaces an earlier one.
export function buildLogros(temaId: string, pack: TemaCompilado | null): Map<string, LogroDef> {
  const logros = new Map<string, LogroDef>();
  for (const [id, icon, label] of BUILT_IN) logros.set(id, { icon, label });
  for (const [suffix, icon, label, contador] of FIRSTS) {
    logros.set(firstId(temaId, suffix), { icon, label, regla: { tipo: 'contador_historia', contador, n: 1 } });
  }
  for (const [id, def] of Object.entries(pack?.logros ?? {})) {
    logros.set(id, { icon: def.icon, label: def.label, regla: def.regla });
  }
  return logros;
}

// The display groups: the built-in groups with the story's firsts in front of
// their groups and its own achievements after them; an achievement of no
// known group gets a group of its own at the end.
export function buildLogrosGrupos(temaId: string, pack: TemaCompilado | null): string[][] {
  const grupos: string[][] = Array.from({ length: BASE_GROUP_COUNT }, () => []);
  for (const [id, , , group] of BUILT_IN) grupos[group].push(id);
  for (const [suffix, , , , group] of FIRSTS) grupos[group].unshift(firstId(temaId, suffix));
  for (const [id, def] of Object.entries(pack?.logros ?? {})) {
    const known = typeof def.grupo === 'string' && Object.hasOwn(GROUP_BY_NAME, def.grupo);
    if (known) grupos[GROUP_BY_NAME[def.grupo as string]].push(id);
    else grupos.push([id]);
  }
  return grupos;
}

// --- Rules ---

export interface RuleContext {
  kind: string;
  detail?: { minutes?: number; eventId?: string };
  state: GamificationState | null;
  // A counter counted from the active story's start.
  storyCounter: (value: number, name: CounterName) => number;
  today: string; // local YYYY-MM-DD
}

const STATE_COUNTERS = new Set<string>([
  'c_task',
  'c_session',
  'c_mision',
  'c_event',
  'c_note',
  'c_animo',
  'best_streak',
]);

const todays = (items: readonly ItemActividad[], kind: string, today: string) =>
  items.filter((i) => i.kind === kind && typeof i.ts === 'string' && i.ts.startsWith(today));

function distinct(items: readonly ItemActividad[], field: string): number {
  const values = new Set<unknown>();
  for (const item of items) {
    const v = Object.hasOwn(item, field) ? (item as unknown as Record<string, unknown>)[field] : undefined;
    if (v !== undefined && v !== null && v !== '') values.add(v);
  }
  return values.size;
}

const atLeast = (value: number, threshold: unknown) => typeof threshold === 'number' && value >= threshold;

const DAY_KIND: Readonly<Record<string, string>> = { tareas: 'task', notas: 'note', eventos: 'event' };

// Which rule a kind of call tests, and whether it needs today's chronicle.
// A rule of any other `tipo` is never tested.
export function ruleApplies(
  regla: unknown,
  kind: string,
  stateLoaded: boolean,
): { applies: boolean; needsChronicle: boolean } {
  const r = (regla ?? {}) as Record<string, unknown>;
  switch (r.tipo) {
    case 'contador_historia':
      return { applies: stateLoaded, needsChronicle: false };
    case 'minutos_sesion':
      return { applies: kind === 'session', needsChronicle: false };
    case 'ambitos_diferentes_hoy':
    case 'tareas_hoy':
      return { applies: kind === 'task', needsChronicle: true };
    case 'notas_hoy':
      return { applies: kind === 'note', needsChronicle: true };
    case 'contador_dia': {
      const cuenta = typeof r.cuenta === 'string' && Object.hasOwn(DAY_KIND, r.cuenta) ? DAY_KIND[r.cuenta] : 'session';
      return { applies: kind === cuenta, needsChronicle: true };
    }
    case 'click_evento':
      return { applies: kind === 'click_evento', needsChronicle: false };
    default:
      return { applies: false, needsChronicle: false };
  }
}

// Whether a rule that applies holds; `items` is today's chronicle where the
// rule needs it.
export function ruleHolds(regla: unknown, ctx: RuleContext, items: readonly ItemActividad[] = []): boolean {
  const r = (regla ?? {}) as Record<string, unknown>;
  switch (r.tipo) {
    case 'contador_historia': {
      const name = r.contador;
      if (!ctx.state || typeof name !== 'string' || !STATE_COUNTERS.has(name)) return false;
      const value = Number((ctx.state as unknown as Record<string, unknown>)[name]) || 0;
      return atLeast(ctx.storyCounter(value, name as CounterName), r.n);
    }
    case 'minutos_sesion':
      return atLeast(ctx.detail?.minutes ?? 0, r.minutos);
    case 'ambitos_diferentes_hoy':
      return atLeast(distinct(todays(items, 'task', ctx.today), 'ambito'), r.ambitos);
    case 'notas_hoy':
      return atLeast(todays(items, 'note', ctx.today).length, r.notas);
    case 'tareas_hoy':
      return atLeast(todays(items, 'task', ctx.today).length, r.tareas);
    case 'contador_dia': {
      const mine = todays(items, ctx.kind, ctx.today);
      const count = typeof r.distintoPor === 'string' ? distinct(mine, r.distintoPor) : mine.length;
      return atLeast(count, r.n);
    }
    case 'click_evento': {
      const clicked = ctx.detail?.eventId;
      if (typeof clicked !== 'string') return false;
      return clicked === r.eventId || (r.eventId === 'pajaro' && (clicked === 'pajaro1' || clicked === 'pajaro2'));
    }
    default:
      return false;
  }
}
