import { describe, expect, it, vi } from 'vitest';
import { apareceHolds, type CondicionContexto } from './conditions';
import { dailyAzarPick, type DailyPickIO } from './daily-pick';
import { fixtureStory } from './fixture';
import { viajeRng } from './rng';

const clima = fixtureStory().clima as { id: string; aparece: unknown }[];
const DATE = 'aparece_azar_fecha_clima_montana';
const ID = 'aparece_azar_id_clima_montana';

const ctx = (fields: Partial<CondicionContexto> = {}): CondicionContexto => ({
  nivel: 1,
  anclasHechas: 3,
  objetosGanados: new Set(),
  logros: [],
  variables: {},
  oscuro: true,
  elecciones: {},
  ...fields,
});

// Settings in memory, with every write recorded.
function memory(fields: Partial<DailyPickIO> = {}) {
  const settings = new Map<string, string>();
  const writes: [string, string][] = [];
  const io: DailyPickIO = {
    read: vi.fn(async (key: string) => settings.get(key) ?? null),
    write: vi.fn(async (key: string, value: string) => {
      writes.push([key, value]);
      settings.set(key, value);
    }),
    today: '2026-05-04',
    random: vi.fn(() => 0),
    ...fields,
  };
  return { settings, writes, io };
}

describe('dailyAzarPick', () => {
  it('shows at most one of two chance layers a day, and each of them on some days', async () => {
    const { io } = memory({ random: viajeRng(7) });
    const shown = new Map<string, number>();
    for (let day = 1; day <= 60; day++) {
      io.today = `2026-03-${String(day).padStart(2, '0')}`;
      // Evaluated twice a day: the second evaluation keeps the first one's pick.
      const pick = await dailyAzarPick('clima', 'montana', clima, ctx(), io);
      expect(await dailyAzarPick('clima', 'montana', clima, ctx(), io)).toBe(pick);
      const showing = clima.filter((c) => apareceHolds(c.aparece, ctx(), pick, c.id)).map((c) => c.id);
      expect(showing.filter((id) => id !== 'estrellas_noche').length).toBeLessThanOrEqual(1);
      for (const id of showing) shown.set(id, (shown.get(id) ?? 0) + 1);
    }
    expect(shown.get('lluvia')).toBeGreaterThan(0);
    expect(shown.get('niebla')).toBeGreaterThan(0);
    expect((shown.get('lluvia') ?? 0) + (shown.get('niebla') ?? 0)).toBeLessThan(60);
  });

  it("answers the day's stored pick without drawing or writing", async () => {
    for (const [stored, answer] of [
      ['niebla', 'niebla'],
      ['', null],
    ]) {
      const { settings, writes, io } = memory();
      settings.set(DATE, '2026-05-04');
      settings.set(ID, stored as string);
      expect(await dailyAzarPick('clima', 'montana', clima, ctx(), io)).toBe(answer);
      expect(io.random).not.toHaveBeenCalled();
      expect(writes).toEqual([]);
    }
  });

  it('draws anew on another day, only for items whose other conditions hold, and stores the pick before the date', async () => {
    const { settings, writes, io } = memory({ random: vi.fn(() => 0.5) });
    settings.set(DATE, '2026-05-03');
    settings.set(ID, 'lluvia');
    // Fog needs a second anchor: not drawn today at all.
    expect(await dailyAzarPick('clima', 'montana', clima, ctx({ anclasHechas: 1 }), io)).toBeNull();
    expect(io.random).toHaveBeenCalledTimes(1);
    expect(writes).toEqual([
      [ID, ''],
      [DATE, '2026-05-04'],
    ]);
  });

  it('picks the first item whose draw is below its chance', async () => {
    const draws = [0.9, 0.1];
    const { writes, io } = memory({ random: () => draws.shift()! });
    expect(await dailyAzarPick('clima', 'montana', clima, ctx(), io)).toBe('niebla');
    expect(writes[0]).toEqual([ID, 'niebla']);
  });

  it('reads nothing for items without chance', async () => {
    const { io } = memory();
    expect(await dailyAzarPick('clima', 'montana', clima.slice(0, 1), ctx(), io)).toBeNull();
    expect(io.read).not.toHaveBeenCalled();
  });

  it('answers null on a failed read without writing, and on a failed write', async () => {
    const failedRead = memory({ read: async () => Promise.reject('database is locked') });
    expect(await dailyAzarPick('clima', 'montana', clima, ctx(), failedRead.io)).toBeNull();
    expect(failedRead.io.write).not.toHaveBeenCalled();
    const failedWrite = memory({ write: async () => Promise.reject('database is locked') });
    expect(await dailyAzarPick('clima', 'montana', clima, ctx(), failedWrite.io)).toBeNull();
  });
});
