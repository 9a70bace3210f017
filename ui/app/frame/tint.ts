// Colours of the page from the story, the schedule slot and the default
// accent: the tint rule, the schedule band and the title bar. Colours are
// "#rrggbb" texts; one that does not read that way is never tinted, and a
// slot or accent colour from data that is none counts as no colour at all.

import { hexColorOr, isHexColor } from '$base/color';
import type { NextSlot } from '$planning/horarios';
import type { PaletaEntry, TemaColores } from '$story';

type Rgb = [number, number, number];

export function parseHex(color: string | null | undefined): Rgb | null {
  if (!isHexColor(color)) return null;
  return [1, 3, 5].map((at) => parseInt(color.slice(at, at + 2), 16)) as Rgb;
}

function toHex(rgb: Rgb): string {
  return '#' + rgb.map((c) => c.toString(16).padStart(2, '0')).join('');
}

function rgbToHsl([r8, g8, b8]: Rgb): [number, number, number] {
  const [r, g, b] = [r8 / 255, g8 / 255, b8 / 255];
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  let h: number;
  if (max === r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (max === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  return [h * 60, s, l];
}

function hslToRgb(h: number, s: number, l: number): Rgb {
  if (s === 0) {
    const v = Math.round(l * 255);
    return [v, v, v];
  }
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const channel = (t: number) => {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1 / 6) return p + (q - p) * 6 * t;
    if (t < 1 / 2) return q;
    if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6;
    return p;
  };
  const k = h / 360;
  return [channel(k + 1 / 3), channel(k), channel(k - 1 / 3)].map((c) => Math.round(c * 255)) as Rgb;
}

// The base colour's saturation and lightness with the source's hue. A grey
// base comes back unchanged; a grey source turns the base towards red (hue 0).
export function tintHue(base: string, source: string): string {
  const b = parseHex(base);
  const src = parseHex(source);
  if (!b || !src) return base;
  const [, s, l] = rgbToHsl(b);
  const [h] = rgbToHsl(src);
  return toHex(hslToRgb(h, s, l));
}

// WCAG's relative luminance of a colour, and the contrast of two.
function luminance(rgb: Rgb): number {
  const [r, g, b] = rgb.map((c) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrastRatio(a: string, b: string): number {
  const x = parseHex(a);
  const y = parseHex(b);
  if (!x || !y) return 1;
  const [hi, lo] = [luminance(x), luminance(y)].sort((m, n) => n - m);
  return (hi + 0.05) / (lo + 0.05);
}

// Text in the accent, and text on it, stands out from what is behind it by
// WCAG's 4.5:1: what the accent writes (headings, tabs, the chosen marks) is
// under the 24 px, or 18.66 px bold, that large text would need. So is the
// secondary text on the page.
export const ACCENT_TEXT_CONTRAST = 4.5;

// The cards the accent writes on (`.card-acento` in app.html): a plain
// ground washed with the accent.
const CARD = { light: { ground: '#ffffff', wash: 0.08 }, dark: { ground: '#242422', wash: 0.16 } };

const mix = (a: Rgb, b: readonly number[], part: number) => a.map((c, i) => Math.round(c + (b[i] - c) * part)) as Rgb;

// A ground as a card shows it, washed with the accent.
export function washed(ground: string, accent: string, dark: boolean): string {
  const g = parseHex(ground);
  const a = parseHex(accent);
  if (!g || !a) return ground;
  return toHex(mix(g, a, (dark ? CARD.dark : CARD.light).wash));
}

// `colour` mixed toward `toward` a tenth at a time until it stands out from
// every ground by ACCENT_TEXT_CONTRAST (at the tenth step it is `toward`).
function standOut(colour: string, toward: Rgb, grounds: readonly string[]): string {
  const c = parseHex(colour);
  if (!c) return colour;
  const enough = (x: string) => grounds.every((g) => contrastRatio(x, g) >= ACCENT_TEXT_CONTRAST);
  let out = colour;
  for (let step = 1; step <= 10 && !enough(out); step++) out = toHex(mix(c, toward, step / 10));
  return out;
}

const WHITE: Rgb = [255, 255, 255];
const BLACK: Rgb = [0, 0, 0];

// The accent as text: the accent itself where it stands out from every
// surface it writes on, else the accent mixed toward white (dark scheme) or
// black (light scheme) until it does. `surfaces` defaults to the scheme's
// plain card. A story's or a user's accent may be meant for borders and
// washes, and be too dark or too light to read as text.
export function legibleAccent(accent: string, dark: boolean, surfaces?: readonly string[]): string {
  if (!parseHex(accent)) return accent;
  const grounds = surfaces ?? [washed(dark ? CARD.dark.ground : CARD.light.ground, accent, dark)];
  return standOut(accent, dark ? WHITE : BLACK, grounds);
}

// The accent as the ground of text in `text` (the chosen chips, the main
// buttons): the accent itself where that text stands out on it, else the
// accent taken away from the text's lightness until it does.
export function accentGround(accent: string, text: string): string {
  const a = parseHex(accent);
  const t = parseHex(text);
  if (!a || !t) return accent;
  const textIsLight = contrastRatio(text, '#000000') > contrastRatio(text, '#ffffff');
  const toward = textIsLight ? BLACK : WHITE;
  let out = accent;
  for (let step = 1; step <= 10 && contrastRatio(out, text) < ACCENT_TEXT_CONTRAST; step++) {
    out = toHex(mix(a, toward, step / 10));
  }
  return out;
}

const HEX_DIGIT = /^[0-9a-fA-F]$/;

// The "#rrggbb" colours a style value names, in order: the stops of a
// gradient. Other forms of colour are not read, and a longer run of hex
// digits (an alpha) is no such colour.
export function namedColours(value: string | null | undefined): string[] {
  const found: string[] = [];
  if (!value) return found;
  for (let at = value.indexOf('#'); at !== -1; at = value.indexOf('#', at + 1)) {
    const colour = value.slice(at, at + 7);
    if (isHexColor(colour) && !HEX_DIGIT.test(value.charAt(at + 7))) found.push(colour.toLowerCase());
  }
  return found;
}

// What is drawn behind text written straight on the page: the page's colour,
// the story's backdrop, and the layers laid between the backdrop and the page
// (the schedule band, the flame), each at most at its opacity.
interface PageLayers {
  ground: string;
  // The colours the backdrop names (a gradient's stops); a story's art
  // (a texture, an image) is its own to keep faint behind text.
  backdrop: readonly string[];
  behind: ReadonlyArray<{ colour: string; opacity: number }>;
}

// A backdrop is read by its first colours: a story's gradient has a few,
// and one of thousands must not hold up the page.
const BACKDROP_COLOURS = 24;

// Every colour the page may show behind its text, a tenth of a blend at a
// time: each of the backdrop's colours blended into the next (a gradient runs
// between its stops) and into the page's colour (the layer fades in and out),
// and each layer behind the page over any of those, up to its opacity. Text
// that scrolls may sit over any of them.
function pageGrounds(layers: PageLayers): string[] {
  const ground = parseHex(layers.ground);
  const stops = layers.backdrop
    .filter((c, i) => c !== layers.backdrop[i - 1])
    .slice(0, BACKDROP_COLOURS)
    .map(parseHex)
    .filter((c): c is Rgb => c !== null);
  const grounds = new Set([ground, ...stops].filter((c): c is Rgb => c !== null).map(toHex));
  const blendAll = (a: Rgb, b: Rgb) => {
    for (let step = 1; step < 10; step++) grounds.add(toHex(mix(a, b, step / 10)));
  };
  stops.forEach((stop, i) => {
    if (ground) blendAll(ground, stop);
    if (i > 0) blendAll(stops[i - 1], stop);
  });
  const under = [...grounds].map((g) => parseHex(g)!);
  for (const { colour, opacity } of layers.behind) {
    const c = parseHex(colour);
    const most = Math.min(1, Math.max(0, opacity));
    if (!c || !(most > 0)) continue;
    const parts = [...Array.from({ length: Math.ceil(most * 10) - 1 }, (_, k) => (k + 1) / 10), most];
    for (const g of under) for (const part of parts) grounds.add(toHex(mix(g, c, part)));
  }
  return [...grounds];
}

// Secondary text on the page: the story's own where it stands out from every
// colour the page may show behind it, else moved towards the story's text
// colour until it does, and on towards white (dark scheme) or black (light
// scheme) where even the text colour does not. On cards the story's own stays.
function legibleSecondary(secondary: string, text: string | null, dark: boolean, grounds: readonly string[]): string {
  if (!parseHex(secondary)) return secondary;
  const t = parseHex(text);
  return standOut(t ? standOut(secondary, t, grounds) : secondary, dark ? WHITE : BLACK, grounds);
}

export interface SchemeInputs {
  fondoApp: string;
  suave: string;
  // The story's scheme, or the system's while no story says.
  dark: boolean;
}

export function baseBackground(t: SchemeInputs): string {
  return t.fondoApp !== '' ? t.fondoApp : t.dark ? '#1c1c1a' : '#f7f6f3';
}

export function baseSurface(t: SchemeInputs): string {
  return t.suave !== '' ? t.suave : t.dark ? '#2a2616' : '#fffaf0';
}

// What the tint reads of the active story.
export interface TintStory {
  colores?: TemaColores;
  css?: Record<string, string>;
  cssDark?: Record<string, string>;
  paletaHorarios?: PaletaEntry[];
}

export function storyMap(story: TintStory | null, dark: boolean): Record<string, string> {
  return (story ? (dark ? story.cssDark : story.css) : undefined) ?? {};
}

// The accent used outside slots: the user's own for this scheme, else the
// story's default for this scheme, else its default for the other one.
export function defaultAccent(
  dark: boolean,
  user: { claro: string | null; oscuro: string | null },
  story: TintStory | null,
): string | null {
  const own = hexColorOr(dark ? user.oscuro : user.claro, null);
  if (own) return own;
  const c = story?.colores;
  if (!c) return null;
  return (dark ? c.acentoDefaultOscuro || c.acentoDefaultClaro : c.acentoDefaultClaro || c.acentoDefaultOscuro) || null;
}

export interface TintInputs {
  slotColor: string | null;
  defaultAccent: string | null;
  background: string; // baseBackground
  surface: string; // baseSurface
  story: TintStory | null;
  dark: boolean;
  // A story value as the page may apply it (its own files pointed at their
  // addresses), or null when it may not be applied.
  resolve: (value: string) => string | null;
  // A theme colour as the page shell has it, in force where the story leaves
  // the key out.
  shellColour: (property: string) => string | null;
}

export interface TintResult {
  appBg: string;
  appSuave: string;
  // Root properties to write in order; null removes one. Without a story,
  // only the accent's forms, taken off.
  tema: Array<[string, string | null]>;
}

const COMPOSER_KEYS = new Set(['composer-color', 'composer-color-otras']);

// The accent's forms for text and for grounds, and the page's form of the
// secondary text, are written here alone, so here they are taken off when no
// colour of a story is in force to derive them from (no story shown, as after
// removing a file's story that stood in the default story's place): the
// colour the page shows then stands for each.
const NO_ACCENT_FORMS: ReadonlyArray<[string, null]> = [
  ['--tema-acento-legible', null],
  ['--tema-acento-fondo', null],
];
const NO_SECONDARY_FORM: [string, null] = ['--tema-texto-sec-legible', null];

export function tintProperties(x: TintInputs): TintResult {
  const S = hexColorOr(x.slotColor, null);
  const D = hexColorOr(x.defaultAccent, null);
  const source = S ?? D;
  const appBg = source ? tintHue(x.background, source) : x.background;
  const appSuave = source ? tintHue(x.surface, source) : x.surface;
  const tema: Array<[string, string | null]> = [];
  const story = x.story;
  if (!story) return { appBg, appSuave, tema: [...NO_ACCENT_FORMS, NO_SECONDARY_FORM] };
  const colores = story.colores;
  const map = storyMap(story, x.dark);
  const storyText = (v: string | undefined) => (v === undefined ? null : x.resolve(v));
  if (S) {
    const entry = story.paletaHorarios?.find((e) => typeof e === 'object' && e !== null && e.color === S);
    const override = typeof entry === 'object' ? (x.dark ? entry.cssDark : entry.css) : undefined;
    const has = (k: string) => override !== undefined && Object.hasOwn(override, k);
    tema.push([
      '--tema-acento',
      has('acento') ? x.resolve(override!.acento) : colores ? tintHue(colores.acento, S) : null,
    ]);
    const acentoText = has('acentoText')
      ? override!.acentoText
      : has('acento-text')
        ? override!['acento-text']
        : colores?.acentoText;
    tema.push(['--tema-acento-text', storyText(acentoText)]);
    for (const [k, v] of Object.entries(map)) {
      let value: string | null;
      if (k === 'toggle-on') value = S;
      else if (has(k)) value = x.resolve(override![k]);
      else if (COMPOSER_KEYS.has(k)) value = x.resolve(v);
      else if (isHexColor(v)) value = tintHue(v, S);
      else value = x.resolve(v);
      tema.push(['--tema-' + k, value]);
    }
  } else if (D) {
    tema.push(['--tema-acento', D], ['--tema-acento-text', storyText(colores?.acentoText)]);
    for (const [k, v] of Object.entries(map)) {
      tema.push(['--tema-' + k, !COMPOSER_KEYS.has(k) && isHexColor(v) ? tintHue(v, D) : x.resolve(v)]);
    }
  } else {
    tema.push(['--tema-acento', colores?.acento ?? null], ['--tema-acento-text', storyText(colores?.acentoText)]);
    for (const [k, v] of Object.entries(map)) tema.push(['--tema-' + k, x.resolve(v)]);
  }
  const value = (key: string) => tema.find(([k]) => k === key)?.[1] ?? null;
  const accent = value('--tema-acento');
  if (isHexColor(accent)) {
    // The accent writes on the cards (their own ground, or the story's soft
    // one, washed with the accent), on what a card marks as chosen (washed
    // once more) and on the page.
    const grounds = [CARD[x.dark ? 'dark' : 'light'].ground, value('--tema-inter-suave')].filter(isHexColor);
    const cards = grounds.map((g) => washed(g, accent, x.dark));
    const surfaces = [...cards, ...cards.map((c) => washed(c, accent, x.dark)), appBg].filter(isHexColor);
    const onAccent = value('--tema-acento-text');
    tema.push(
      ['--tema-acento-legible', legibleAccent(accent, x.dark, surfaces)],
      ['--tema-acento-fondo', accentGround(accent, isHexColor(onAccent) ? onAccent : '#ffffff')],
    );
  } else {
    tema.push(...NO_ACCENT_FORMS);
  }
  tema.push(secondaryOnPage(x, S, map, appBg, value));
  return { appBg, appSuave, tema };
}

// The page's form of the secondary text, over what the story draws behind the
// page: its backdrop layers, the schedule band where the story lays it behind
// the page (in the slot's colour while one is active, else its own idle one),
// and the flame (the slot's colour through its idle one).
function secondaryOnPage(
  x: TintInputs,
  slot: string | null,
  map: Record<string, string>,
  appBg: string,
  value: (key: string) => string | null,
): [string, string | null] {
  const has = (key: string) => Object.hasOwn(map, key);
  const shown = (key: string) => (has(key) ? value('--tema-' + key) : x.shellColour('--tema-' + key));
  const secondary = shown('texto-sec');
  if (!isHexColor(secondary)) return NO_SECONDARY_FORM;
  // The layers' own defaults where the story gives no number (RootFrame.svelte).
  const numberOf = (key: string, otherwise: number) => {
    const written = has(key) ? value('--tema-' + key) : null;
    const v = written === null || written.trim() === '' ? NaN : Number(written);
    return Number.isFinite(v) ? v : otherwise;
  };
  const behind: Array<{ colour: string; opacity: number }> = [];
  if (numberOf('franja-z', 30) < 0) {
    const own = value('--tema-franja');
    const band = isHexColor(own) ? own : (slot ?? value('--tema-franja-idle'));
    if (isHexColor(band)) behind.push({ colour: band, opacity: numberOf('franja-opacity', 1) });
  }
  const flame = slot ? horarioColor(slot, map) : value('--tema-llama-idle');
  if (isHexColor(flame)) behind.push({ colour: flame, opacity: numberOf('llama-opacity', 0) });
  const grounds = pageGrounds({
    ground: appBg,
    backdrop: [...namedColours(value('--tema-fondo')), ...namedColours(value('--tema-fondo2'))],
    behind,
  });
  return ['--tema-texto-sec-legible', legibleSecondary(secondary, shown('texto'), x.dark, grounds)];
}

// The title bar follows the page background and the slot colour, never the default accent.
export function titlebarColor(background: string, slotColor: string | null): string {
  return slotColor ? tintHue(background, slotColor) : background;
}

// The colour of the flame art while a slot is active: the story's idle flame
// colour turned towards the slot, else the slot colour itself.
export function horarioColor(slotColor: string | null, map: Record<string, string>): string | null {
  const slot = hexColorOr(slotColor, null);
  if (!slot) return null;
  const idle = map['llama-idle'];
  return isHexColor(idle) ? tintHue(idle, slot) : slot;
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
const alphaText = (a: number) => String(Math.round(a * 1000) / 1000);
const rgba = ([r, g, b]: Rgb, a: number) => `rgba(${r}, ${g}, ${b}, ${alphaText(a)})`;

// The band's colour at `now`: solid through a slot, then over its last half
// hour blending into a slot that follows within five minutes or fading out;
// fading in over the half hour before the next slot; else transparent.
export function bandColor(current: { color: string; end: number } | null, next: NextSlot | null, now: number): string {
  const c = current ? parseHex(current.color) : null;
  if (current && c) {
    const left = current.end - now;
    if (left > 30) return rgba(c, 1);
    const f = clamp01(1 - left / 30);
    const n = next ? parseHex(next.color) : null;
    const gap = next ? next.start - current.end : NaN;
    if (n && gap >= -1 && gap <= 5) {
      return rgba(c.map((ch, i) => Math.round(ch + (n[i] - ch) * f)) as Rgb, 1);
    }
    return rgba(c, 1 - f);
  }
  const n = next ? parseHex(next.color) : null;
  if (!current && next && n && next.start - now <= 30) return rgba(n, clamp01(1 - (next.start - now) / 30));
  return 'transparent';
}

// What the band property holds: a story may colour an idle band its own way.
export function franjaColor(band: string): string {
  return band === 'transparent' ? 'var(--tema-franja-idle, transparent)' : band;
}
