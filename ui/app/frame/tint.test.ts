import { describe, expect, it } from 'vitest';
import { currentSlot, nextSlot } from '$planning/horarios';
import type { Horario } from '$planning/records';
import { BUILTIN_STORIES } from '$story/builtin';
import {
  ACCENT_TEXT_CONTRAST,
  bandColor,
  baseBackground,
  baseSurface,
  contrastRatio,
  defaultAccent,
  franjaColor,
  horarioColor,
  legibleAccent,
  namedColours,
  storyMap,
  washed,
  accentGround,
  tintHue,
  tintProperties,
  titlebarColor,
  type TintInputs,
  type TintStory,
} from './tint';

const at = (hhmm: string) => Number(hhmm.slice(0, 2)) * 60 + Number(hhmm.slice(3));
const horario = (id: number, dias: Record<string, { i: string; f: string }>, color: string): Horario => ({
  id,
  nombre: 'h' + id,
  dias: JSON.stringify(dias),
  color,
});
const MON = 1;
const everyDay = (i: string, f: string) => Object.fromEntries([0, 1, 2, 3, 4, 5, 6].map((d) => [String(d), { i, f }]));

describe('tintHue', () => {
  it.each([
    ['#f7f6f3', '#3b82f6', '#f3f5f7'],
    ['#1c1c1a', '#3b82f6', '#1a1b1c'],
    ['#f7f6f3', '#808080', '#f7f3f3'], // a grey source turns towards red
    ['#808080', '#3b82f6', '#808080'], // a grey base keeps its colour
    ['#ffffff', '#ff0000', '#ffffff'],
    ['#2f9e44', '#3b82f6', '#2f599e'],
    ['rgb(1, 2, 3)', '#3b82f6', 'rgb(1, 2, 3)'], // not "#rrggbb": left alone
    ['#f7f6f3', 'blue', '#f7f6f3'],
  ])('%s towards %s is %s', (base, source, want) => {
    expect(tintHue(base, source)).toBe(want);
  });
});

describe('bandColor', () => {
  const work = horario(1, everyDay('09:00', '17:00'), '#ff0000');
  const band = (list: Horario[], hhmm: string, weekday = MON) => {
    const now = at(hhmm);
    return bandColor(currentSlot(list, now, weekday), nextSlot(list, now, weekday), now);
  };

  it.each([
    ['16:00', 'rgba(255, 0, 0, 1)'],
    ['16:30', 'rgba(255, 0, 0, 1)'],
    ['16:45', 'rgba(255, 0, 0, 0.5)'],
    ['16:50', 'rgba(255, 0, 0, 0.333)'],
    ['17:00', 'transparent'], // the slot is over
  ])('a slot ending at 17:00 with nothing after it, at %s: %s', (hhmm, want) => {
    expect(band([work], hhmm)).toBe(want);
  });

  it('blends into a slot that starts within five minutes of the end', () => {
    const evening = horario(2, everyDay('17:03', '20:00'), '#0000ff');
    expect(band([work, evening], '16:45')).toBe('rgba(128, 0, 128, 1)');
    const later = horario(2, everyDay('17:06', '20:00'), '#0000ff');
    expect(band([work, later], '16:45')).toBe('rgba(255, 0, 0, 0.5)');
  });

  it('fades the next slot in over the half hour before it', () => {
    const morning = horario(1, everyDay('10:00', '12:00'), '#00ff00');
    expect(band([morning], '09:29')).toBe('transparent');
    expect(franjaColor(band([morning], '09:29'))).toBe('var(--tema-franja-idle, transparent)');
    expect(band([morning], '09:45')).toBe('rgba(0, 255, 0, 0.5)');
  });

  it('counts a slot past midnight to its end on the next day', () => {
    const night = horario(1, { '1': { i: '22:00', f: '02:00' } }, '#ff0000');
    expect(currentSlot([night], at('23:00'), MON)?.end).toBe(1560);
    expect(band([night], '23:00')).toBe('rgba(255, 0, 0, 1)');
    expect(band([night], '01:45', MON + 1)).toBe('rgba(255, 0, 0, 0.5)');
  });

  it('leaves a slot alone whose colour does not read', () => {
    expect(band([horario(1, everyDay('09:00', '17:00'), 'red')], '12:00')).toBe('transparent');
  });
});

describe('tint of the page and the story', () => {
  const story: TintStory = {
    colores: { acento: '#2f9e44', acentoText: '#ffffff', acentoDefaultClaro: '#aa0000' },
    css: {
      borde: '#2f9e44',
      fondo: 'linear-gradient(#2f9e44, #ffffff)',
      'toggle-on': '#16a34a',
      'composer-color': '#2f9e44',
      cielo: 'url(cielo.png)',
    },
    paletaHorarios: ['#3b82f6', { color: '#dc2626', css: { borde: '#123456', acento: '#654321', nuevo: '#000000' } }],
  };
  const inputs = (over: Partial<TintInputs>): TintInputs => ({
    slotColor: null,
    defaultAccent: null,
    background: '#f7f6f3',
    surface: '#fffaf0',
    story,
    dark: false,
    resolve: (v) => v.replace('cielo.png', 'data:cielo'),
    shellColour: () => null,
    ...over,
  });
  const props = (over: Partial<TintInputs>) => Object.fromEntries(tintProperties(inputs(over)).tema);

  it('turns the story towards the slot colour, keeping gradients, the composer and assets', () => {
    const r = tintProperties(inputs({ slotColor: '#3b82f6' }));
    expect(r.appBg).toBe('#f3f5f7');
    expect(Object.fromEntries(r.tema)).toEqual({
      '--tema-acento': '#2f599e',
      '--tema-acento-text': '#ffffff',
      '--tema-borde': '#2f599e',
      '--tema-fondo': 'linear-gradient(#2f9e44, #ffffff)',
      '--tema-toggle-on': '#3b82f6',
      '--tema-composer-color': '#2f9e44',
      '--tema-cielo': 'url(data:cielo)',
      '--tema-acento-legible': '#2f599e',
      '--tema-acento-fondo': '#2f599e',
      '--tema-texto-sec-legible': null,
    });
  });

  it("takes a palette entry's own values for the keys the story has", () => {
    const p = props({ slotColor: '#dc2626' });
    expect(p['--tema-acento']).toBe('#654321');
    expect(p['--tema-borde']).toBe('#123456');
    expect(p).not.toHaveProperty('--tema-nuevo');
  });

  it('tints the page towards a default accent outside slots, but not the title bar', () => {
    const r = tintProperties(inputs({ defaultAccent: '#3b82f6' }));
    expect(r.appBg).toBe('#f3f5f7');
    expect(Object.fromEntries(r.tema)['--tema-acento']).toBe('#3b82f6');
    expect(Object.fromEntries(r.tema)['--tema-toggle-on']).toBe('#164ca3');
    expect(titlebarColor('#f7f6f3', null)).toBe('#f7f6f3');
    expect(titlebarColor('#f7f6f3', '#3b82f6')).toBe('#f3f5f7');
  });

  it('writes the story untinted with neither, and without a story only the page colours', () => {
    expect(props({})).toMatchObject({ '--tema-acento': '#2f9e44', '--tema-borde': '#2f9e44' });
    // The accent's forms of a story shown before go with it.
    expect(tintProperties(inputs({ story: null, slotColor: '#3b82f6' }))).toEqual({
      appBg: '#f3f5f7',
      appSuave: '#f0f6ff',
      tema: [
        ['--tema-acento-legible', null],
        ['--tema-acento-fondo', null],
        ['--tema-texto-sec-legible', null],
      ],
    });
  });

  it('picks the default accent of the scheme in force', () => {
    const user = { claro: '#111111', oscuro: null };
    expect(defaultAccent(false, user, story)).toBe('#111111');
    expect(defaultAccent(true, user, story)).toBe('#aa0000'); // the story's, from its other scheme
    expect(defaultAccent(true, user, null)).toBeNull();
  });

  it('starts from the dark background while no story is loaded and the system is dark', () => {
    expect(baseBackground({ fondoApp: '', suave: '', dark: true })).toBe('#1c1c1a');
    expect(baseBackground({ fondoApp: '#102030', suave: '', dark: true })).toBe('#102030');
  });

  it('colours the flame with the slot, through the story idle colour when it has one', () => {
    expect(horarioColor('#3b82f6', {})).toBe('#3b82f6');
    expect(horarioColor('#3b82f6', { 'llama-idle': '#f7f6f3' })).toBe('#f3f5f7');
    expect(horarioColor(null, { 'llama-idle': '#f7f6f3' })).toBeNull();
  });

  // Stored and synced rows, settings and story values can hold anything; a
  // style value may load an address.
  describe('colours from data that are no colour', () => {
    const LOADS = 'url(https://host/x.png)';
    const writes = (r: { appBg: string; appSuave: string; tema: Array<[string, string | null]> }) => [
      r.appBg,
      r.appSuave,
      ...r.tema.map(([, v]) => v ?? ''),
    ];

    it.each<[string, Partial<TintInputs>]>([
      ['a slot colour', { slotColor: LOADS }],
      ['a default accent', { defaultAccent: LOADS }],
      [
        'a slot colour in a palette entry',
        { slotColor: LOADS, story: { ...story, paletaHorarios: [{ color: LOADS, css: { acento: '#000000' } }] } },
      ],
    ])('%s tints nothing and reaches no property', (_name, over) => {
      const r = tintProperties(inputs(over));
      expect(writes(r).filter((v) => v.includes('url(https'))).toEqual([]);
      expect(r).toEqual(tintProperties(inputs({})));
    });

    it('keeps the flame to the slot colour, and off for a slot colour that is none', () => {
      expect(horarioColor('#3b82f6', { 'llama-idle': LOADS })).toBe('#3b82f6');
      expect(horarioColor(LOADS, {})).toBeNull();
      expect(horarioColor(LOADS, { 'llama-idle': '#f7f6f3' })).toBeNull();
    });

    it("falls back from a user's accent that is none to the story's", () => {
      expect(defaultAccent(false, { claro: LOADS, oscuro: null }, story)).toBe('#aa0000');
    });
  });
});

describe('the accent as text', () => {
  const CARD_GROUND = { light: '#ffffff', dark: '#242422' };

  it.each([
    ["Mountain Trail's dark default, too dark to read on a dark card, is lightened", '#45614b', true, false],
    ['a dark accent on a light card stays', '#45614b', false, true],
    ["Mountain Trail's own accent, too light for a light card, is darkened", '#2f9e44', false, false],
    ['a light yellow on a light card is darkened', '#ffe066', false, false],
    ['black on a dark card is lightened', '#000000', true, false],
    ['a pale accent on a dark card stays', '#ffe066', true, true],
  ])('%s', (_, accent, dark, same) => {
    const text = legibleAccent(accent, dark);
    expect(text === accent).toBe(same);
    const card = washed(dark ? CARD_GROUND.dark : CARD_GROUND.light, accent, dark);
    expect(contrastRatio(text, card)).toBeGreaterThanOrEqual(ACCENT_TEXT_CONTRAST);
  });

  it('stands out from every surface it writes on, the softest card included', () => {
    // Mountain Trail's dark scheme: its soft card ground is lighter than the plain one.
    const surfaces = ['#242422', '#16302a', '#070b09'].map((g) => washed(g, '#45614b', true));
    const text = legibleAccent('#45614b', true, surfaces);
    for (const s of surfaces) expect(contrastRatio(text, s)).toBeGreaterThanOrEqual(ACCENT_TEXT_CONTRAST);
  });

  it.each([
    ['white on a light green is darkened under it', '#2f9e44', '#ffffff', false],
    ['white on a dark green stays', '#45614b', '#ffffff', true],
    ['black on a pale yellow stays', '#ffe066', '#000000', true],
    ['black on a dark grey is lightened under it', '#555555', '#000000', false],
  ])('as the ground of text: %s', (_, accent, text, same) => {
    const ground = accentGround(accent, text);
    expect(ground === accent).toBe(same);
    expect(contrastRatio(ground, text)).toBeGreaterThanOrEqual(ACCENT_TEXT_CONTRAST);
  });

  it('is written beside the accent, and left out when the accent is no colour', () => {
    const story: TintStory = { colores: { acento: '#2f9e44', acentoText: '#ffffff' } };
    const tint = (over: Partial<TintInputs>) =>
      Object.fromEntries(
        tintProperties({
          slotColor: null,
          defaultAccent: null,
          background: '#1c1c1a',
          surface: '#2a2616',
          story,
          dark: true,
          resolve: (v) => v,
          shellColour: () => null,
          ...over,
        }).tema,
      );
    const t = tint({ defaultAccent: '#45614b' });
    const card = washed('#242422', '#45614b', true);
    for (const ground of [card, washed(card, '#45614b', true), '#1c1c1a'])
      expect(contrastRatio(t['--tema-acento-legible']!, ground)).toBeGreaterThanOrEqual(ACCENT_TEXT_CONTRAST);
    expect(t['--tema-acento-fondo']).toBe(accentGround('#45614b', '#ffffff'));
    const none = tint({ story: { colores: { acento: 'var(--x)', acentoText: '#fff' } } });
    expect([none['--tema-acento-legible'], none['--tema-acento-fondo']]).toEqual([null, null]);
  });
});

describe('secondary text on the page', () => {
  // A plain alpha blend, as the page lays a layer over what is under it.
  const blend = (under: string, over: string, alpha: number) =>
    '#' +
    [1, 3, 5]
      .map((at) => {
        const [u, o] = [under, over].map((c) => parseInt(c.slice(at, at + 2), 16));
        return Math.round(u + (o - u) * alpha)
          .toString(16)
          .padStart(2, '0');
      })
      .join('');
  const SHELL: Record<string, string> = { '--tema-texto-sec': '#5f5f5a', '--tema-texto': '#1a1a1a' };
  const tint = (story: TintStory | null, dark: boolean, slotColor: string | null = null) => {
    const map = storyMap(story, dark);
    const ground = { fondoApp: map['fondo-app'] ?? '', suave: map['suave'] ?? '', dark };
    const r = tintProperties({
      slotColor,
      defaultAccent: defaultAccent(dark, { claro: null, oscuro: null }, story),
      background: baseBackground(ground),
      surface: baseSurface(ground),
      story,
      dark,
      resolve: (v) => v,
      shellColour: (property) => SHELL[property] ?? null,
    });
    return { appBg: r.appBg, ...Object.fromEntries(r.tema) } as Record<string, string | null>;
  };
  // What the page draws behind its text: its colour, the colours its sky
  // names, and the band laid behind the page at its strongest.
  const drawn = (story: TintStory, dark: boolean, p: Record<string, string | null>, slot: string | null) => {
    const map = storyMap(story, dark);
    const band = slot ?? p['--tema-franja-idle'];
    const behind = Number(map['franja-z']) < 0 && band ? [blend(p.appBg!, band, Number(map['franja-opacity']))] : [];
    return [p.appBg!, ...(map.fondo?.match(/#[0-9a-f]{6}/gi) ?? []), ...behind];
  };

  const cases = BUILTIN_STORIES.flatMap((s) =>
    [false, true].flatMap((dark) => [null, '#a6337a'].map((slot) => [s.identidad.id, dark, slot] as const)),
  );
  // Where no colour reads on all of it (a strong slot colour on the light
  // mountain's band at its strongest), the text goes as far as it can.
  it.each(cases)('with %s (dark %s, slot %s) reads on all the page draws behind it', async (id, dark, slot) => {
    const built = BUILTIN_STORIES.find((s) => s.identidad.id === id)!;
    // The pack as data, of which the tint reads its colours and style maps.
    const story = { colores: built.identidad.colores, ...(await built.estructura()) } as unknown as TintStory;
    const p = tint(story, dark, slot);
    const text = p['--tema-texto-sec-legible']!;
    const faint = drawn(story, dark, p, slot).filter((g) => contrastRatio(text, g) < ACCENT_TEXT_CONTRAST);
    if (faint.length > 0) expect(text).toBe(dark ? '#ffffff' : '#000000');
  });

  const sky = (css: Record<string, string>): TintStory => ({
    colores: { acento: '#3366aa', acentoText: '#ffffff' },
    css,
    cssDark: css,
  });

  it.each<[string, TintStory, boolean, string[]]>([
    [
      'a grey sky, on which even the text colour is too faint, goes on past it',
      sky({ fondo: 'linear-gradient(#808080, #9a9a9a)', texto: '#222222', 'texto-sec': '#999999' }),
      false,
      ['#808080', '#9a9a9a', '#ffffff'],
    ],
    [
      'a light sky in the dark scheme lightens it',
      sky({
        'fondo-app': '#101010',
        fondo: 'radial-gradient(#3a5a80, #101010)',
        texto: '#eeeeee',
        'texto-sec': '#777777',
      }),
      true,
      ['#101010', '#3a5a80'],
    ],
    [
      'a band laid behind the page counts at its opacity',
      sky({ 'texto-sec': '#707070', 'franja-idle': '#cc0000', 'franja-z': '-1', 'franja-opacity': '0.5' }),
      false,
      ['#ffffff', blend('#ffffff', '#cc0000', 0.5)],
    ],
    [
      "the shell's own secondary where the story gives none",
      sky({ fondo: 'linear-gradient(transparent 10%, #74c0fc 30%)' }),
      false,
      ['#ffffff', '#74c0fc'],
    ],
  ])('%s', (_, story, dark, grounds) => {
    const p = tint({ ...story, css: { 'fondo-app': '#ffffff', ...story.css } }, dark);
    const text = p['--tema-texto-sec-legible']!;
    expect(grounds.filter((g) => contrastRatio(text, g) < ACCENT_TEXT_CONTRAST)).toEqual([]);
    // Cards keep the story's own.
    expect(p['--tema-texto-sec']).toBe(story.css!['texto-sec']);
  });

  it("keeps the story's own where it reads, and a band in front of the page is not behind its text", () => {
    const own = sky({
      'fondo-app': '#ffffff',
      'texto-sec': '#707070',
      'franja-idle': '#cc0000',
      'franja-opacity': '0.5',
    });
    expect(tint(own, false)['--tema-texto-sec-legible']).toBe('#707070');
    const unread = sky({ 'texto-sec': 'var(--x)' });
    expect(tint(unread, false)['--tema-texto-sec-legible']).toBeNull();
  });

  it.each<[string | null, string[]]>([
    ['linear-gradient(180deg, transparent 0%, #74C0FC 30%, #05020c 100%)', ['#74c0fc', '#05020c']],
    ['#12345678', []],
    ['url("data:image/svg+xml,%23abcdef")', []],
    ['#abcdef,#123456', ['#abcdef', '#123456']],
    [null, []],
  ])('the colours %j names: %j', (value, colours) => expect(namedColours(value)).toEqual(colours));
});
