import { describe, expect, it } from 'vitest';
import { newlyEarnedObjects } from './journey';
import { fixtureStory } from './journey/fixture';
import type { AwardResult } from './records';
import { TOAST_MS, TOAST_OBJECTS_MS, ToastFollower, journeyNews, rewardToast } from './reward-toast';

const story = fixtureStory();

const flash = (fields: Partial<AwardResult> = {}): AwardResult => ({
  xp: 40,
  level: 2,
  delta: 3,
  leveled_up: false,
  new_logros: [],
  streak: 1,
  best_streak: 1,
  ...fields,
});

// The fixture story started at level 1.
const earned = (f: AwardResult) => newlyEarnedObjects(story, f.level, f.leveled_up, f.new_logros, 1);

describe('the reward toast', () => {
  it('passes a 3-point award quietly and shows a 5-point one as its points only', () => {
    expect(rewardToast(flash({ delta: 3 }), [], null)).toBeNull();
    expect(rewardToast(flash({ delta: 5 }), [], null)).toEqual({
      xp: 5,
      nivel: null,
      logros: [],
      objetos: [],
      viaje: null,
      ms: TOAST_MS,
    });
  });

  it.each([
    [9, 11, 'ancla'],
    [9, 10, 'avance'],
    [11, 15, 'avance'],
    [11, 16, 'ancla'],
    [4, 6, 'ancla'],
    [9, 9, null],
    [null, 11, null],
    [11, null, null],
  ] as const)('walked %s then %s: %s', (before, after, news) => {
    expect(journeyNews(before, after)).toBe(news);
  });

  it('shows small points when the journey moved', () => {
    expect(rewardToast(flash({ delta: 2 }), [], 'avance')).toMatchObject({ xp: 2, viaje: 'avance', ms: TOAST_MS });
  });

  it('shows an unlocked story achievement with the object it earned, for longer', () => {
    const unlock = flash({ delta: 1, new_logros: ['map_streak'] });
    const toast = rewardToast(unlock, earned(unlock), null);
    expect(toast).toMatchObject({ xp: 1, logros: ['map_streak'], ms: TOAST_OBJECTS_MS });
    expect(toast?.objetos.map((o) => [o.id, o.nombre])).toEqual([['map', 'Trail Map']]);
  });

  it('shows the level reached and the object of that story level', () => {
    const up = flash({ delta: 3, level: 4, leveled_up: true });
    expect(rewardToast(up, earned(up), null)).toMatchObject({
      nivel: 4,
      objetos: [{ id: 'boots' }],
      ms: TOAST_OBJECTS_MS,
    });
  });
});

describe('following the flash counter', () => {
  const reading = (count: number | null, story = 'montana') => ({
    objetos: () => [],
    walked: () => (count === null ? null : { story, count }),
  });

  it('reports journey progress from the second flash after a start, comparing with the flash before', () => {
    const follower = new ToastFollower(0);
    expect(follower.take(1, flash({ delta: 2 }), reading(9))).toBeNull();
    expect(follower.take(2, flash({ delta: 2 }), reading(11))?.viaje).toBe('ancla');
    expect(follower.take(3, flash({ delta: 2 }), reading(12))?.viaje).toBe('avance');
  });

  it('handles each rise once, starting above the count it was made with', () => {
    const follower = new ToastFollower(4);
    expect(follower.take(4, flash({ delta: 9 }), reading(1))).toBeNull();
    expect(follower.take(5, flash({ delta: 9 }), reading(1))?.xp).toBe(9);
    expect(follower.take(5, flash({ delta: 9 }), reading(1))).toBeNull();
  });

  it('records no count for a rise without a result, nor while the journey is unknown', () => {
    const follower = new ToastFollower(0);
    follower.take(1, flash({ delta: 2 }), reading(9));
    follower.take(2, null, reading(20));
    expect(follower.take(3, flash({ delta: 2 }), reading(10))?.viaje).toBe('avance');
    follower.take(4, flash({ delta: 2 }), reading(null));
    expect(follower.take(5, flash({ delta: 2 }), reading(15))).toBeNull();
  });

  it('never compares the journeys of two stories', () => {
    const follower = new ToastFollower(0);
    follower.take(1, flash({ delta: 2 }), reading(3, 'jardin_zen'));
    expect(follower.take(2, flash({ delta: 2 }), reading(31))).toBeNull();
    expect(follower.take(3, flash({ delta: 2 }), reading(32))?.viaje).toBe('avance');
  });
});
