// Story conditions: when an object is earned (`otorga`) and when a scene or
// weather item shows (`aparece`). Conditions come from story packs, outside
// input that is only partly checked on import (a scene's conditions are not
// checked at all), so a condition of an unknown kind or with a field of the
// wrong type never holds, and reading one never throws.

// What the conditions are tested against. The first seven are always known;
// the views add the rest as they have them. `fecha` (MM-DD) and `hora`
// (hours as a fraction) stand in for the clock.
export interface CondicionContexto {
  nivel: number; // the story level
  anclasHechas: number;
  objetosGanados: ReadonlySet<string>;
  logros: readonly string[];
  variables: Readonly<Record<string, string>>;
  oscuro: boolean;
  elecciones: Readonly<Record<string, unknown>>; // fork id -> chosen path id
  pasosEnNodo?: number;
  avance?: number;
  isAncla?: boolean;
  caminoActual?: string | null;
  fecha?: string;
  hora?: number;
}

type Condicion = Record<string, unknown>;

const isCondicion = (v: unknown): v is Condicion => typeof v === 'object' && v !== null && !Array.isArray(v);
const isNumber = (v: unknown): v is number => typeof v === 'number' && !Number.isNaN(v);
const isText = (v: unknown): v is string => typeof v === 'string';
const absent = (v: unknown) => v === undefined || v === null;

// A single condition counts as a list of one; absent is the empty list, which
// holds. Anything else is one condition that never holds.
export function conditionList(value: unknown): unknown[] {
  if (absent(value)) return [];
  return Array.isArray(value) ? value : [value];
}

const isAzar = (c: unknown): boolean => isCondicion(c) && c.por === 'azar';

export function hasAzar(value: unknown): boolean {
  return conditionList(value).some(isAzar);
}

// The chance of an azar condition, NaN when it has none it can use.
export function azarProb(value: unknown): number {
  const c = conditionList(value).find(isAzar) as Condicion | undefined;
  return c && isNumber(c.prob) ? c.prob : NaN;
}

const two = (n: number) => String(n).padStart(2, '0');

// A reading of the interface clock as the conditions take it: the local
// month-day MM-DD and the hour with its minutes as a fraction.
export function clockConditions(clock: { today: string; minuteOfDay: number }): { fecha: string; hora: number } {
  return { fecha: clock.today.slice(5), hora: clock.minuteOfDay / 60 };
}

function monthDay(ctx: CondicionContexto): string {
  if (isText(ctx.fecha)) return ctx.fecha;
  const now = new Date();
  return `${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

function hourNow(ctx: CondicionContexto): number {
  if (isNumber(ctx.hora)) return ctx.hora;
  const now = new Date();
  return now.getHours() + now.getMinutes() / 60;
}

// Inclusive, wrapping past the end (midnight, the new year) when the range
// starts after it ends.
function inRange<T extends string | number>(value: T, desde: T, hasta: T): boolean {
  return desde > hasta ? value >= desde || value <= hasta : value >= desde && value <= hasta;
}

const own = (record: Readonly<Record<string, unknown>>, key: unknown) =>
  isText(key) && Object.hasOwn(record, key) ? record[key] : undefined;

type Test = (c: Condicion, ctx: CondicionContexto) => boolean;

const TESTS: Readonly<Record<string, Test>> = {
  nivel: (c, ctx) => isNumber(c.n) && ctx.nivel >= c.n,
  nodo: (c, ctx) =>
    isNumber(c.n) && ctx.anclasHechas >= c.n && (absent(c.hasta) || (isNumber(c.hasta) && ctx.anclasHechas <= c.hasta)),
  objeto: (c, ctx) => isText(c.id) && ctx.objetosGanados.has(c.id),
  logro: (c, ctx) => isText(c.id) && ctx.logros.includes(c.id),
  fecha: (c, ctx) => isText(c.desde) && isText(c.hasta) && inRange(monthDay(ctx), c.desde, c.hasta),
  variable: (c, ctx) => isText(c.valor) && own(ctx.variables, c.id) === c.valor,
  modo: (c, ctx) => (c.valor === 'oscuro') === ctx.oscuro,
  hora: (c, ctx) => isNumber(c.desde) && isNumber(c.hasta) && inRange(hourNow(ctx), c.desde, c.hasta),
  pasos: (c, ctx) => isNumber(c.n) && (ctx.pasosEnNodo ?? 0) === c.n,
  avance: (c, ctx) =>
    isNumber(c.desde) && isNumber(c.hasta) && c.desde <= (ctx.avance ?? 0) && (ctx.avance ?? 0) <= c.hasta,
  tipo_nodo: (c, ctx) => (c.valor === 'ancla') === (ctx.isAncla === true),
  camino: (c, ctx) =>
    isText(c.id) && c.id !== '' && (ctx.caminoActual === c.id || Object.values(ctx.elecciones).includes(c.id)),
};

function holds(c: unknown, ctx: CondicionContexto): boolean {
  if (!isCondicion(c) || !isText(c.por) || !Object.hasOwn(TESTS, c.por)) return false;
  return TESTS[c.por](c, ctx);
}

// Every condition but the azar ones holds.
export function othersHold(value: unknown, ctx: CondicionContexto): boolean {
  return conditionList(value).every((c) => isAzar(c) || holds(c, ctx));
}

// Whether an `otorga` or `aparece` holds for the item: its other conditions
// hold and, when it has an azar condition, it is the day's pick of its kind.
// Without a pick (null) an azar condition never holds.
export function apareceHolds(value: unknown, ctx: CondicionContexto, pick: string | null, itemId: unknown): boolean {
  if (!othersHold(value, ctx)) return false;
  return !hasAzar(value) || (pick !== null && pick === itemId);
}
