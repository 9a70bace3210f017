import { describe, expect, it, vi } from 'vitest';
import { readFrameClock } from '$base/clock';
import { clockProperties } from './clock';
import { debounced } from '$base/debounce';
import { fillMissionWord, placeholderKey, rotationPick } from './placeholder';
import { progressProperties, type ProgressInputs } from './progress';
import { pageScheme } from './scheme';
import { acentoDefaults, fondoAnimadoFrom, readAccents } from './settings';

describe('placeholder', () => {
  it.each([
    ['/', true, true, 'cap_ph_nombre_evento'],
    ['/bandeja', false, true, 'cap_ph_sesion'],
    ['/bandeja', false, false, 'cap_ph_bandeja'],
    ['/rutinas', false, false, 'cap_ph_evento'],
    ['/registro', false, false, 'cap_ph_nota'],
    ['/', false, false, 'cap_ph_inicio'],
    ['/nada', false, false, 'cap_ph_inicio'],
  ] as const)('on %s (form %s, session %s): %s', (route, form, session, want) => {
    expect(placeholderKey(route, form, session)).toBe(want);
  });

  it('names the mission only in the capture hints of Inicio and Tareas', () => {
    expect(fillMissionWord('cap_ph_bandeja', '! {fm} {fm}', 'quest')).toBe('! quest quest');
    expect(fillMissionWord('cap_ph_nota', '# {fm}', 'quest')).toBe('# {fm}');
  });

  it('rotates through every text but the first, and never a single one', () => {
    const texts = ['a', 'b', 'c', 'd'];
    expect([0, 0.33, 0.34, 0.67, 0.999].map((r) => rotationPick(texts, r))).toEqual(['b', 'b', 'c', 'd', 'd']);
    expect(rotationPick(['a'], 0.5)).toBeNull();
  });
});

describe('preferences read at mount', () => {
  it.each([
    [null, null, null, { claro: null, oscuro: null }],
    ['#111111', null, '#333333', { claro: '#111111', oscuro: '#333333' }],
    ['', '#222222', '#333333', { claro: '#333333', oscuro: '#222222' }],
    ['', '', '', { claro: null, oscuro: null }],
  ])('accents %s / %s / legacy %s', (claro, oscuro, legacy, want) => {
    expect(acentoDefaults(claro, oscuro, legacy)).toEqual(want);
  });

  it('keeps an accent picked while the stored ones were being read', async () => {
    let answer!: () => void;
    const answered = new Promise<void>((resolve) => (answer = resolve));
    const stored: Record<string, string> = { acento_default_claro: '', acento_default_oscuro: '#222222' };
    const held = { acentoDefaultClaro: null as string | null, acentoDefaultOscuro: null as string | null };
    const reading = readAccents(held, async (key) => (await answered, stored[key] ?? null));
    held.acentoDefaultClaro = '#123456';
    answer();
    await reading;
    expect(held).toEqual({ acentoDefaultClaro: '#123456', acentoDefaultOscuro: '#222222' });
  });

  it('keeps animations on for anything but "off"', () => {
    expect([null, 'on', 'OFF', 'off'].map(fondoAnimadoFrom)).toEqual([true, true, true, false]);
  });
});

describe('clock', () => {
  it('shows the UTC date beside the local time', () => {
    const zone = process.env.TZ;
    process.env.TZ = 'Etc/GMT-2'; // two hours east of UTC
    try {
      const c = readFrameClock(new Date('2026-03-09T22:30:00Z'));
      expect(c).toMatchObject({ minuteOfDay: 30, today: '2026-03-10', weekday: 2 });
      expect(clockProperties(c)).toEqual({ '--fecha': '"2026-03-09"', '--hora': '"00:30"' });
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
  });
});

describe('debounced', () => {
  it('calls once, 2 s after the last of a burst', () => {
    vi.useFakeTimers();
    try {
      const fn = vi.fn();
      const d = debounced(fn, 2000);
      for (let i = 0; i < 5; i++) {
        d.trigger();
        vi.advanceTimersByTime(200);
      }
      vi.advanceTimersByTime(1799);
      expect(fn).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(fn).toHaveBeenCalledTimes(1);
      d.trigger();
      d.cancel();
      vi.advanceTimersByTime(5000);
      expect(fn).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('progress properties', () => {
  const inputs = (fields: Partial<ProgressInputs> = {}): ProgressInputs => ({
    gamification: { logros: ['a', 'b'], streak: 3 },
    tareasHoy: 4,
    misionesHoy: 1,
    objetos: [],
    story: null,
    walk: null,
    ...fields,
  });
  const journey = (p: Record<string, string>) => [
    p['--objetos-obtenidos'],
    p['--objetos-lista'],
    p['--viaje-paso-actual'],
    p['--viaje-paso-siguiente'],
    p['--viaje-porcentaje'],
  ];

  it('publishes the counts, and zeros for the journey while it is missing', () => {
    const p = progressProperties(inputs({ gamification: null }));
    expect([p['--logros'], p['--racha'], p['--tareas-hoy'], p['--misiones-hoy']]).toEqual(['0', '0', '4', '1']);
    expect(journey(p)).toEqual(['0', '""', '0', '0', '0']);
  });

  it.each([
    [['canteen', 'compass'], { pasosEnNodo: 3, siguiente: { costo: 9 } }, ['2', '"canteen,compass"', '3', '9', '33']],
    [['canteen'], { pasosEnNodo: 12, siguiente: { costo: 8 } }, ['1', '"canteen"', '12', '8', '100']],
    // A next anchor costs nothing; no next node at all neither.
    [[], { pasosEnNodo: 5, siguiente: { costo: 0 } }, ['0', '""', '5', '0', '0']],
    [[], { pasosEnNodo: 5, siguiente: null }, ['0', '""', '5', '0', '0']],
    // Only ids of the pack rule reach the root's value.
    [['ok_id', 'a"b', 'x\\y'], { pasosEnNodo: 0, siguiente: null }, ['3', '"ok_id"', '0', '0', '0']],
  ])('objects %j and walk %o', (objetos, walk, want) => {
    expect(journey(progressProperties(inputs({ objetos, walk })))).toEqual(want);
  });
});

describe('page scheme', () => {
  const story = { fondoApp: '', suave: '' };
  it.each([
    ['no story, light system', { actual: null, oscuro: false }, false, false, false],
    ['no story, dark system', { actual: null, oscuro: false }, true, true, true],
    ['a light story over a dark system', { actual: {}, oscuro: false }, true, false, true],
    ['a dark story over a light system', { actual: {}, oscuro: true }, false, true, true],
  ])('%s', (_, tema, systemDark, dark, groundDark) => {
    const got = pageScheme({ ...story, ...tema }, systemDark);
    expect([got.dark, got.ground.dark]).toEqual([dark, groundDark]);
  });
});
