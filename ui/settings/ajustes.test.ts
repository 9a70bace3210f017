import { describe, expect, it } from 'vitest';
import { uiTexts } from '$base/texts/testing';
import {
  PROTECTION_OPTIONS,
  accentPickerColor,
  addNudgeHour,
  languageChoices,
  languageName,
  nudgeHoursFrom,
  onUnlessOff,
  protectionIndex,
  reminderFrom,
} from './ajustes';

describe('stored values as controls show them', () => {
  it.each([
    [null, { on: false, time: '09:00' }],
    ['off', { on: false, time: '09:00' }],
    ['07:45', { on: true, time: '07:45' }],
  ])('reminder %s', (stored, want) => {
    expect(reminderFrom(stored, '09:00')).toEqual(want);
  });

  it.each([
    [null, ['13:00', '17:00']],
    ['', []],
    ['17:00, 9:00,08:30,abc', ['08:30', '17:00']],
    ['13:00,13:00, 13:00,08:30', ['08:30', '13:00']],
  ])('nudge hours %j', (stored, want) => {
    expect(nudgeHoursFrom(stored)).toEqual(want);
  });

  it.each([
    [null, 2],
    ['off', 0],
    ['always', 5],
    ['12', 4],
    ['24', 2],
  ])('history protection %s is option %d', (stored, want) => {
    expect(protectionIndex(stored)).toBe(want);
  });

  it('names every protection option by a key of the texts', () => {
    expect(PROTECTION_OPTIONS.map((o) => [uiTexts.en[o.short], uiTexts.en[o.desc]])).toEqual([
      ['Off', 'No protection: any log entry can be deleted.'],
      ['1 month', 'Only log entries older than 1 month can be deleted.'],
      ['3 months', 'Only log entries older than 3 months can be deleted.'],
      ['6 months', 'Only log entries older than 6 months can be deleted.'],
      ['1 year', 'Only log entries older than 1 year can be deleted.'],
      ['All', 'Always protected: no log entry can be deleted.'],
    ]);
  });

  it('keeps switches on for anything but "off"', () => {
    expect([null, 'on', '', 'off'].map(onUnlessOff)).toEqual([true, true, true, false]);
  });
});

describe('nudge hours', () => {
  it('adds a new two-digit hour in order, and nothing else', () => {
    expect(addNudgeHour(['13:00', '17:00'], '08:15')).toEqual(['08:15', '13:00', '17:00']);
    expect(addNudgeHour(['13:00'], '13:00')).toBeNull();
    expect(addNudgeHour(['13:00'], '8:15')).toBeNull();
    expect(addNudgeHour(['13:00'], '')).toBeNull();
  });
});

describe('story language', () => {
  it("names each language in itself, and lists the story's languages", () => {
    expect(languageName('es')).toBe('Español');
    expect(languageName('en')).toBe('English');
    expect(languageName('de')).toBe('Deutsch');
    expect(languageName('no válido')).toBe('no válido');
    expect(languageChoices(['es', 'en'], ['en', 'es', 'de'])).toEqual(['es', 'en']);
    expect(languageChoices(null, ['en', 'es', 'de'])).toEqual(['en', 'es', 'de']);
  });
});

describe('accent pickers', () => {
  const colores = { acento: '#b00000', acentoDefaultOscuro: '#003300' };
  it.each([
    ['#123456', colores, false, '#123456'],
    [null, colores, false, '#003300'], // the other scheme's default
    [null, colores, true, '#003300'],
    [null, { acento: '#b00000' }, true, '#b00000'],
    [null, null, false, '#b5790a'],
  ])('user %s, story %j, dark %s: %s', (user, c, dark, want) => {
    expect(accentPickerColor(user, c, dark)).toBe(want);
  });
});
