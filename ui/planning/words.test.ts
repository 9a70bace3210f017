import { beforeEach, describe, expect, it } from 'vitest';

import { idiomaPref } from '$base/texts';
import { leftText } from './words';

beforeEach(() => {
  idiomaPref.pref = 'en';
});

describe('leftText', () => {
  it.each([
    [0, 'a few minutes'],
    [4, 'a few minutes'],
    [5, '~5 min'],
    [7, '~5 min'],
    [8, '~10 min'],
    [33, '~35 min'],
    [59, '~60 min'],
    [60, '~1 h'],
    [62, '~1 h'],
    [74, '~1 h'],
    [75, '~1.5 h'],
    [100, '~1.5 h'],
    [104, '~1.5 h'],
    [105, '~2 h'],
    [110, '~2 h'],
    [-3, 'a few minutes'],
    [Number.NaN, 'a few minutes'],
  ])('%d minutes read "%s"', (minutes, text) => {
    expect(leftText(minutes)).toBe(text);
  });

  it('speaks the user language', () => {
    idiomaPref.pref = 'es';
    expect(leftText(3)).toBe('unos minutos');
  });
});
