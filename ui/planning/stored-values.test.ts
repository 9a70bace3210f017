import { beforeEach, describe, expect, it } from 'vitest';
import { idiomaPref } from '$base/texts';
import { storedValueText } from './stored-values';

beforeEach(() => {
  idiomaPref.pref = 'en';
});

describe('storedValueText', () => {
  it('shows stored Spanish values in the user language, unknown ones as stored', () => {
    expect(storedValueText('energia', 'alta')).toBe('high');
    expect(storedValueText('insistencia', 'media')).toBe('medium');
    expect(storedValueText('intencion', 'después de comer')).toBe('after lunch');
    expect(storedValueText('intencion', 'el lunes')).toBe('el lunes');
    expect(storedValueText('energia', 'toString')).toBe('toString');
  });
});
