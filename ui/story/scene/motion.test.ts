import { describe, expect, it } from 'vitest';
import { draws } from './testing';
import {
  appearMotion,
  crossingMotion,
  erraticMotion,
  flightMotion,
  steppedFrames,
  installKeyframes,
  keyframeDeclarations,
  keyframesName,
  removeKeyframes,
  routeMotion,
  scrollMotion,
  storyAnimation,
  type Keyframe,
  type KeyframesSheet,
  type Motion,
} from './motion';

const framesOf = (m: Motion): Keyframe[] => (m.kind === 'keyframes' ? m.frames : []);
const at = (m: Motion, offset: number) => framesOf(m).find((f) => Math.abs(f.offset - offset) < 1e-9)!;

describe('flights across the band', () => {
  it('fly right to left at their height, in and out over 12 %, or mirrored the other way', () => {
    expect(flightMotion(20, false)).toEqual({
      kind: 'keyframes',
      easing: 'linear',
      mirror: false,
      frames: [
        { offset: 0, left: 108, top: 20, opacity: 0 },
        { offset: 0.12, opacity: 0.85 },
        { offset: 0.88, opacity: 0.85 },
        { offset: 1, left: -12, top: 20, opacity: 0 },
      ],
    });
    const mirrored = flightMotion(20, true);
    expect(mirrored.kind === 'keyframes' && mirrored.mirror).toBe(true);
    expect([at(mirrored, 0).left, at(mirrored, 1).left]).toEqual([-12, 108]);
  });

  it('cross diagonally from low right to high left, easing in and out', () => {
    const m = crossingMotion();
    expect(m).toMatchObject({ easing: 'ease-in-out', mirror: false });
    expect([at(m, 0), at(m, 0.12).opacity, at(m, 0.88).opacity, at(m, 1)]).toEqual([
      { offset: 0, left: 108, top: 82, opacity: 0 },
      0.8,
      0.8,
      { offset: 1, left: -12, top: 4, opacity: 0 },
    ]);
  });

  it('appear in place, growing and fading in over 20 % and back over the last 20 %', () => {
    const m = appearMotion(30, 40);
    expect(framesOf(m).map((f) => [f.offset, f.scale, f.opacity, f.top, f.left])).toEqual([
      [0, 0.8, 0, 30, 40],
      [0.2, 1, 0.9, 30, 40],
      [0.8, 1, 0.9, 30, 40],
      [1, 0.8, 0, 30, 40],
    ]);
  });
});

describe('an erratic flight', () => {
  it('without a loop: a keyframe every 5 %, 1.2 % of the width per 1 % of time, a wobble of three turns', () => {
    const m = erraticMotion(25, false, draws(0.5));
    const frames = framesOf(m);
    expect(frames.map((f) => f.offset)).toEqual(Array.from({ length: 21 }, (_, k) => k / 20));
    expect(frames.map((f) => f.left)).toEqual(frames.map((f) => 108 - 120 * f.offset));
    for (const f of frames) {
      expect(f.y).toBeCloseTo(15 * Math.sin(2 * Math.PI * 3 * f.offset), 9);
      expect([f.x, f.rotate, f.top]).toEqual([0, 0, 25]);
    }
    expect(frames.map((f) => f.opacity)).toEqual(
      [0, 0.425, ...Array(17).fill(0.85), 0.425, 0].map((v) => expect.closeTo(v, 9)),
    );
  });

  it('with a loop: five more keyframes, one full turn on a circle of 25 px, turned for the rest of the way', () => {
    // Loops (0.1 < 0.3), starting at 20 % + 0.4 × 45 % = 38 % and ending at 53 %.
    const m = erraticMotion(25, false, draws(0.1, 0.4));
    const wobble = (t: number) => 15 * Math.sin(2 * Math.PI * 3 * t);
    expect(framesOf(m)).toHaveLength(26);
    const quarter = at(m, 0.4175);
    expect([quarter.x, quarter.y! - wobble(0.4175), quarter.rotate]).toEqual(
      [25, 25, 90].map((v) => expect.closeTo(v, 9)),
    );
    const half = at(m, 0.455);
    expect([half.x, half.y! - wobble(0.455), half.rotate]).toEqual([0, 50, 180].map((v) => expect.closeTo(v, 9)));
    expect(at(m, 0.35).rotate).toBe(0);
    const after = at(m, 0.6);
    expect([after.x, after.y! - wobble(0.6), after.rotate]).toEqual([0, 0, 360].map((v) => expect.closeTo(v, 9)));
  });

  it('mirrored left to right: across the other way, the loop and its turn mirrored', () => {
    const m = erraticMotion(25, true, draws(0.1, 0.4));
    expect(m.kind === 'keyframes' && m.mirror).toBe(true);
    expect([at(m, 0).left, at(m, 1).left]).toEqual([-12, 108]);
    const quarter = at(m, 0.4175);
    expect([quarter.x, quarter.rotate]).toEqual([-25, -90].map((v) => expect.closeTo(v, 9)));
  });

  it('loops in three flights of ten over many draws', () => {
    let seed = 1;
    const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
    let loops = 0;
    for (let k = 0; k < 1000; k++) if (framesOf(erraticMotion(10, false, random)).length > 21) loops++;
    expect(loops / 1000).toBeCloseTo(0.3, 1);
  });
});

describe('scrolling and ephemeral crossings', () => {
  it("slides both copies by one copy's offset per crossing", () => {
    expect(scrollMotion({ duracion: 40, to: { x: -1000, y: 0 } })).toEqual({
      duracion: 40,
      frames: [
        { offset: 0, x: 0, y: 0 },
        { offset: 1, x: -1000, y: 0 },
      ],
    });
  });

  it("spreads a route's points evenly over the crossing", () => {
    expect(
      routeMotion([
        { x: 0, y: 0 },
        { x: 10, y: 5 },
        { x: 20, y: 0 },
      ]).map((f) => [f.offset, f.x, f.y]),
    ).toEqual([
      [0, 0, 0],
      [0.5, 10, 5],
      [1, 20, 0],
    ]);
    expect(routeMotion([])).toEqual([]);
    expect(routeMotion([{ x: 7, y: 3 }]).map((f) => [f.offset, f.x, f.y])).toEqual([
      [0, 7, 3],
      [1, 7, 3],
    ]);
  });
});

describe("the story's own keyframes", () => {
  const animaciones = '@keyframes deer_run_hills { 0% { left: 108%; } }\n@keyframes  glow-2 { 50% { opacity: 1; } }';
  it.each([
    ['deer_run_hills', 'deer_run_hills'],
    ['glow-2', 'glow-2'],
    ['deer_run', null], // a prefix of a name is not the name
    ['unicorn', null],
    ['x;} body{color:red', null],
    [42, null],
  ])('%s → %s', (name, expected) => {
    expect(storyAnimation(name, animaciones)).toBe(expected);
  });

  it('answers none without animations', () => {
    expect(storyAnimation('deer_run_hills', undefined)).toBeNull();
  });
});

describe('into the style sheet', () => {
  class FakeSheet implements KeyframesSheet {
    cssRules: Array<{ name: string; text: string[]; appendRule(rule: string): void }> = [];
    insertRule(rule: string, index = 0): number {
      const name = /^@keyframes (\S+) \{\}$/.exec(rule)![1];
      const entry = { name, text: [] as string[], appendRule: (r: string) => void entry.text.push(r) };
      this.cssRules.splice(index, 0, entry);
      return index;
    }
    deleteRule(index: number): void {
      this.cssRules.splice(index, 1);
    }
  }

  // A keyframe made of numbers only, in the properties we write.
  const NUMBERS_ONLY =
    /^-?[0-9.]+% \{ (?:(?:left|top): -?[0-9.]+%|transform: translate\(-?[0-9.]+px, -?[0-9.]+px\) rotate\(-?[0-9.]+deg\) scale\(-?[0-9.]+\)|opacity: -?[0-9.]+)(?:; (?:(?:left|top): -?[0-9.]+%|transform: translate\(-?[0-9.]+px, -?[0-9.]+px\) rotate\(-?[0-9.]+deg\) scale\(-?[0-9.]+\)|opacity: -?[0-9.]+))* \}$/;

  it('adds one keyframe at a time, every one of numbers', () => {
    const sheet = new FakeSheet();
    const frames = framesOf(erraticMotion(33.333333, true, draws(0.1, 0.9)));
    installKeyframes(sheet, keyframesName('vueloerr', 3), frames);
    expect(sheet.cssRules).toHaveLength(1);
    expect(sheet.cssRules[0].name).toBe('escena-vueloerr-3');
    expect(sheet.cssRules[0].text).toHaveLength(frames.length);
    for (const rule of sheet.cssRules[0].text) expect(rule).toMatch(NUMBERS_ONLY);
    expect(sheet.cssRules[0].text[1]).toBe(
      '5% { left: -6%; top: 33.333%; transform: translate(0px, 12.135px) rotate(0deg) scale(1); opacity: 0.425 }',
    );
    removeKeyframes(sheet, 'escena-vueloerr-3');
    expect(sheet.cssRules).toHaveLength(0);
  });

  it('refuses a name that is not one of ours', () => {
    expect(() => installKeyframes(new FakeSheet(), 'deer_run_hills', [])).toThrow();
  });

  it('writes what is not a finite number as 0', () => {
    expect(keyframeDeclarations({ offset: 0, left: NaN, opacity: Infinity, x: -1e-9 })).toBe(
      'left: 0%; transform: translate(0px, 0px) rotate(0deg) scale(1); opacity: 0',
    );
  });
});

describe("an event's flight a step at a time", () => {
  it('keeps a straight flight on its line and its fades, a frame every twenty-fourth of a second', () => {
    const m = flightMotion(20, false);
    if (m.kind !== 'keyframes') throw new Error('keyframes expected');
    const frames = steppedFrames(m.frames, m.easing, 6000);
    expect(frames).toHaveLength(145);
    expect(frames[0]).toEqual({ offset: 0, left: 108, top: 20, opacity: 0 });
    expect(frames[144]).toEqual({ offset: 1, left: -12, top: 20, opacity: 0 });
    const mid = frames[72];
    expect(mid.left).toBeCloseTo(48);
    expect(mid.opacity).toBeCloseTo(0.85);
    // Halfway through the fade in.
    expect(frames.find((f) => Math.abs(f.offset - 0.0625) < 1e-9)?.opacity).toBeCloseTo(0.85 * (0.0625 / 0.12));
  });

  it('eases a crossing between its own keyframes as the page would', () => {
    const m = crossingMotion();
    if (m.kind !== 'keyframes') throw new Error('keyframes expected');
    const frames = steppedFrames(m.frames, m.easing, 1000, 250);
    // left eases from 108 to -12 over the whole crossing: symmetric, slow at the ends.
    expect(frames.map((f) => f.offset)).toEqual([0, 0.25, 0.5, 0.75, 1]);
    expect(frames[2].left).toBeCloseTo(48, 1);
    expect(108 - (frames[1].left as number)).toBeLessThan(120 * 0.25);
    expect((frames[1].left as number) + (frames[3].left as number)).toBeCloseTo(96, 1);
  });
});
