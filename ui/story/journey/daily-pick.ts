// The day's chance items: among the items of one kind (weather layers, scene
// pieces, characters, events) whose conditions include azar, at most one
// shows per story and local day. The first evaluation of the day decides and
// stores the pick, so a reload, a later view or another device that syncs
// the settings shows the same one.

import { azarProb, hasAzar, othersHold, type CondicionContexto } from './conditions';

export interface AzarItem {
  id?: unknown;
  aparece?: unknown;
}

// Where the pick is kept and what it is drawn with: the settings reader and
// writer, today's local date (YYYY-MM-DD) and a uniform source in [0, 1).
export interface DailyPickIO {
  read: (key: string) => Promise<string | null>;
  write: (key: string, value: string) => Promise<unknown>;
  today: string;
  random: () => number;
}

export const azarDateKey = (kind: string, storyId: string) => `aparece_azar_fecha_${kind}_${storyId}`;
export const azarIdKey = (kind: string, storyId: string) => `aparece_azar_id_${kind}_${storyId}`;

// The id picked today, or null for none. Any failure answers null; a failed
// read writes nothing.
export async function dailyAzarPick(
  kind: string,
  storyId: string,
  items: readonly AzarItem[],
  ctx: CondicionContexto,
  io: DailyPickIO,
): Promise<string | null> {
  // Without a usable id an item could never be the pick.
  const candidates = items.filter((item) => typeof item.id === 'string' && item.id !== '' && hasAzar(item.aparece));
  if (candidates.length === 0) return null;
  try {
    if ((await io.read(azarDateKey(kind, storyId))) === io.today) {
      return (await io.read(azarIdKey(kind, storyId))) || null;
    }
    // An item whose other conditions do not hold now is not drawn again today.
    const picked = candidates.find((item) => othersHold(item.aparece, ctx) && io.random() < azarProb(item.aparece));
    const id = (picked?.id as string | undefined) ?? '';
    // The id first: the date is what makes it today's, so a write that fails
    // half way never passes yesterday's pick off as today's.
    await io.write(azarIdKey(kind, storyId), id);
    await io.write(azarDateKey(kind, storyId), io.today);
    return id || null;
  } catch {
    return null;
  }
}
