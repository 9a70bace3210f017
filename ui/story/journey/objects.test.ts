import { describe, expect, it } from 'vitest';
import { fixtureStory } from './fixture';
import { earnedObjectIds, newlyEarnedObjects, storyObjects, type EarnInputs } from './objects';

const story = fixtureStory();

const inputs = (fields: Partial<EarnInputs> = {}): EarnInputs => ({
  level: 1,
  logros: [],
  nivelBase: 1,
  variables: {},
  oscuro: false,
  caminos: {},
  ...fields,
});

describe('earned objects', () => {
  it.each([
    ['the first level', {}, ['canteen']],
    ['level 4', { level: 4 }, ['canteen', 'compass', 'boots']],
    ['level 8 in a story begun at level 5', { level: 8, nivelBase: 5 }, ['canteen', 'compass', 'boots']],
    ['level 30 before the story start is known', { level: 30, nivelBase: null }, ['canteen']],
    ['the achievement of the map', { logros: ['map_streak'] }, ['canteen', 'map']],
    ['the creek chosen at the fork', { caminos: { '9': 'creek' } }, ['canteen', 'river_stone']],
    [
      'everything but chance',
      { level: 99, logros: ['map_streak'], caminos: { '9': 'creek' } },
      ['canteen', 'compass', 'boots', 'map', 'river_stone'],
    ],
  ])('at %s', (_, fields, earned) => {
    expect([...earnedObjectIds(story, inputs(fields))]).toEqual(earned);
    expect(
      storyObjects(story, inputs(fields))
        .filter((o) => o.ganado)
        .map((o) => o.id),
    ).toEqual(earned);
  });

  it('earns an object of a date range only inside it, wrapping at the year end', () => {
    const winter = fixtureStory((s) => {
      (s.objetos as unknown[]).push({ id: 'gloves', otorga: { por: 'fecha', desde: '12-01', hasta: '02-28' } });
    });
    expect(earnedObjectIds(winter, inputs({ fecha: '01-10' })).has('gloves')).toBe(true);
    expect(earnedObjectIds(winter, inputs({ fecha: '06-10' })).has('gloves')).toBe(false);
  });
});

describe('how each object is earned', () => {
  it.each([
    [1, { canteen: ['nivel_fmt', { n: 1 }], compass: ['nivel_fmt', { n: 2 }], boots: ['nivel_fmt', { n: 4 }] }],
    // Shown as the global level at which the story level comes.
    [7, { canteen: ['nivel_fmt', { n: 7 }], compass: ['nivel_fmt', { n: 8 }], boots: ['nivel_fmt', { n: 10 }] }],
    [
      null,
      {
        compass: ['nivel_fmt', { n: 2 }],
        map: ['obj_con_logro', {}],
        river_stone: ['obj_condicion_especial', {}],
        clover: ['obj_condicion_especial', {}],
      },
    ],
  ])('with the story begun at level %s', (nivelBase, expected) => {
    const como = Object.fromEntries(
      storyObjects(story, inputs({ nivelBase })).map((o) => [o.id, [o.comoGanar.key, o.comoGanar.values]]),
    );
    expect(como).toMatchObject(expected);
  });

  it('reads a list of one condition as that condition, and a longer one as special', () => {
    const lists = fixtureStory((s) => {
      (s.objetos as unknown[]).push(
        { id: 'hat', otorga: [{ por: 'nivel', n: 3 }] },
        {
          id: 'rope',
          otorga: [
            { por: 'nivel', n: 3 },
            { por: 'logro', id: 'map_streak' },
          ],
        },
      );
    });
    const como = storyObjects(lists, inputs())
      .slice(-2)
      .map((o) => o.comoGanar.key);
    expect(como).toEqual(['nivel_fmt', 'obj_condicion_especial']);
  });
});

describe('newlyEarnedObjects', () => {
  it.each<[string, number, boolean, string[], number | null, string[]]>([
    ['a level-up to level 4', 4, true, [], 1, ['boots']],
    ['level 4 without a level-up', 4, false, [], 1, []],
    ['a level-up to a level without an object', 3, true, [], 1, []],
    ['a level-up to story level 2 in a story begun at level 6', 7, true, [], 6, ['compass']],
    ['the achievement of the map', 1, false, ['map_streak'], 1, ['map']],
    ['both at once', 2, true, ['map_streak'], 1, ['compass', 'map']],
  ])('after %s', (_, level, leveledUp, newLogros, nivelBase, expected) => {
    expect(newlyEarnedObjects(story, level, leveledUp, newLogros, nivelBase).map((o) => o.id)).toEqual(expected);
  });
});
