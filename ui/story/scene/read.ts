// Reading a story's scene. The compiled pack passes the scene through
// unchecked, so every field may be missing or of any type: each reader here
// answers a usable value (or none) and never throws, and only a record's own
// members are read.

export type Fields = Readonly<Record<string, unknown>>;

export const isFields = (v: unknown): v is Fields => typeof v === 'object' && v !== null && !Array.isArray(v);

// A member of a record, never one it inherits.
export function own(record: unknown, key: string): unknown {
  return isFields(record) && Object.hasOwn(record, key) ? record[key] : undefined;
}

export const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

// A finite number, else the fallback.
export function num(v: unknown, fallback: number): number {
  return isFiniteNumber(v) ? v : fallback;
}

export function text(v: unknown): string | undefined {
  return typeof v === 'string' ? v : undefined;
}

// A list's records; anything else, and every non-record element, counts as nothing.
export function records(v: unknown): Fields[] {
  return Array.isArray(v) ? v.filter(isFields) : [];
}

export interface Point {
  x: number;
  y: number;
}

// A route's points; a point without two finite coordinates is left out.
export function route(v: unknown): Point[] {
  return records(v)
    .filter((p) => isFiniteNumber(p.x) && isFiniteNumber(p.y))
    .map((p) => ({ x: p.x as number, y: p.y as number }));
}

// The items of one of the scene's lists, each with its place in the list
// (ids come from the story and may repeat or be missing, so the place is
// what tells two items apart).
export function sceneItems(
  escena: unknown,
  list: 'piezas' | 'personajes' | 'eventos',
): Array<{ index: number; item: Fields }> {
  const value = own(escena, list);
  if (!Array.isArray(value)) return [];
  const out: Array<{ index: number; item: Fields }> = [];
  value.forEach((item, index) => {
    if (isFields(item)) out.push({ index, item });
  });
  return out;
}
