import { describe, expect, it } from 'vitest';
import { keyboardClosed, planSubmit, showsCaptureTypes } from './composer';

describe('planSubmit', () => {
  const on = (path: string, sessionActive = false) => ({ path, sessionActive });

  it.each([
    ['comprar pan', on('/'), { kind: 'task', text: 'comprar pan' }],
    ['comprar pan', on('/bandeja'), { kind: 'task', text: 'comprar pan' }],
    ['dentista', on('/rutinas'), { kind: 'event', text: 'dentista' }],
    ['dentista', on('/rutinas/'), { kind: 'event', text: 'dentista' }],
    ['un pensamiento', on('/registro'), { kind: 'note', text: 'un pensamiento' }],
    ['un pensamiento', on('/registro', true), { kind: 'task', text: 'un pensamiento' }],
    ['dentista', on('/rutinas', true), { kind: 'task', text: 'dentista' }],
    ['  #  idea ', on('/'), { kind: 'note', text: 'idea', logro: 'atajo_nota' }],
    ['#idea', on('/rutinas', true), { kind: 'note', text: 'idea', logro: 'atajo_nota' }],
    ['@ dentista', on('/registro'), { kind: 'event', text: 'dentista', input: 'dentista', logro: 'atajo_evento' }],
    ['!!texto', on('/registro'), { kind: 'task', text: '!!texto' }],
    ['- pan', on('/rutinas'), { kind: 'task', text: '- pan' }],
    ['*pan', on('/registro'), { kind: 'task', text: '*pan' }],
  ])('%j on %o', (input, scene, plan) => {
    expect(planSubmit(input, scene)).toEqual(plan);
  });
});

describe('capture-type buttons', () => {
  const scene = (path = '/', focused = true, sessionActive = false) => ({ path, focused, sessionActive });

  it.each<[string, ReturnType<typeof scene>, boolean]>([
    ['comprar pan', scene(), true],
    ['comprar pan', scene('/', false), false],
    ['comprar pan', scene('/bandeja'), false],
    ['comprar pan', scene('/', true, true), false],
    ['   ', scene(), false],
    ...['-', '*', '!', '#', '@'].map((p): [string, ReturnType<typeof scene>, boolean] => [` ${p}pan`, scene(), false]),
  ])('%j with %o: %s', (input, s, shown) => {
    expect(showsCaptureTypes(input, s)).toBe(shown);
  });
});

it('takes a viewport that grew by over 100 px for a closed soft keyboard', () => {
  expect([keyboardClosed(400, 500), keyboardClosed(400, 501), keyboardClosed(500, 300)]).toEqual([false, true, false]);
});
