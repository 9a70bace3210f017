import { describe, expect, it } from 'vitest';
import { buildLogros, buildLogrosGrupos, ruleApplies, ruleHolds, type RuleContext } from './logros';
import type { GamificationState, ItemActividad } from './records';
import { compiledPack } from './testing';

const TODAY = '2026-05-04';

const item = (kind: string, ts: string, fields: Partial<ItemActividad> = {}): ItemActividad => ({
  kind,
  id: 1,
  text: 'x',
  ts,
  es_vuro: false,
  esfuerzo: '',
  ambito: null,
  minutes: null,
  ...fields,
});

// Two tasks of two scopes and one without today, one of yesterday; two notes
// and an event today; a session.
const CHRONICLE: ItemActividad[] = [
  item('task', `${TODAY} 18:00:00`, { ambito: 'Trabajo' }),
  item('task', `${TODAY} 12:00:00`, { ambito: 'Casa' }),
  item('task', `${TODAY} 09:00:00`, { ambito: 'Trabajo', esfuerzo: 'alta' }),
  item('task', `${TODAY} 08:00:00`, { ambito: null }),
  item('task', '2026-05-03 23:59:59', { ambito: 'Jardín' }),
  item('note', `${TODAY} 10:00:00`),
  item('note', `${TODAY} 11:00:00`),
  item('event', `${TODAY} 07:00:00`),
  item('session', `${TODAY} 07:30:00`, { minutes: 25 }),
];

const state = (fields: Partial<GamificationState> = {}): GamificationState => ({
  xp: 0,
  level: 1,
  level_xp: 0,
  next_level_xp: 8,
  streak: 0,
  best_streak: 0,
  logros: [],
  c_task: 0,
  c_session: 0,
  c_mision: 0,
  c_event: 0,
  c_note: 0,
  c_animo: 0,
  ...fields,
});

const ctx = (kind: string, fields: Partial<RuleContext> = {}): RuleContext => ({
  kind,
  state: state(),
  storyCounter: (value) => value,
  today: TODAY,
  ...fields,
});

// Whether the rule is tested for the kind, and holds on the fixture chronicle.
const verdict = (regla: unknown, c: RuleContext) =>
  ruleApplies(regla, c.kind, c.state !== null).applies && ruleHolds(regla, c, CHRONICLE);

describe('achievement rules', () => {
  it.each<[string, unknown, RuleContext, boolean]>([
    ['distinct scopes today reach 2', { tipo: 'ambitos_diferentes_hoy', ambitos: 2 }, ctx('task'), true],
    ['distinct scopes today do not reach 3', { tipo: 'ambitos_diferentes_hoy', ambitos: 3 }, ctx('task'), false],
    ['four tasks today', { tipo: 'tareas_hoy', tareas: 4 }, ctx('task'), true],
    ['not five', { tipo: 'tareas_hoy', tareas: 5 }, ctx('task'), false],
    ['tasks are not checked on a note', { tipo: 'tareas_hoy', tareas: 1 }, ctx('note'), false],
    ['two notes today', { tipo: 'notas_hoy', notas: 2 }, ctx('note'), true],
    ['events counted on an event', { tipo: 'contador_dia', cuenta: 'eventos', n: 1 }, ctx('event'), true],
    [
      'tasks counted by distinct effort',
      { tipo: 'contador_dia', cuenta: 'tareas', n: 2, distintoPor: 'esfuerzo' },
      ctx('task'),
      false,
    ],
    [
      'tasks counted by distinct scope',
      { tipo: 'contador_dia', cuenta: 'tareas', n: 2, distintoPor: 'ambito' },
      ctx('task'),
      true,
    ],
    ['another count means sessions', { tipo: 'contador_dia', cuenta: 'otra', n: 1 }, ctx('session'), true],
    ['the session count is not tested on a task', { tipo: 'contador_dia', cuenta: 'otra', n: 1 }, ctx('task'), false],
    ['a long enough run', { tipo: 'minutos_sesion', minutos: 50 }, ctx('session', { detail: { minutes: 50 } }), true],
    ['a session without minutes', { tipo: 'minutos_sesion', minutos: 1 }, ctx('session'), false],
    [
      'a story counter reached',
      { tipo: 'contador_historia', contador: 'c_task', n: 3 },
      ctx('note', { state: state({ c_task: 3 }) }),
      true,
    ],
    [
      'a story counter counted from its baseline',
      { tipo: 'contador_historia', contador: 'best_streak', n: 3 },
      ctx('task', { state: state({ best_streak: 7 }), storyCounter: (v) => v - 5 }),
      false,
    ],
    ['no state yet', { tipo: 'contador_historia', contador: 'c_task', n: 0 }, ctx('task', { state: null }), false],
    ['an unknown counter', { tipo: 'contador_historia', contador: 'xp', n: 0 }, ctx('task'), false],
    [
      'a bird matches its family',
      { tipo: 'click_evento', eventId: 'pajaro' },
      ctx('click_evento', { detail: { eventId: 'pajaro1' } }),
      true,
    ],
    [
      'one bird is not another',
      { tipo: 'click_evento', eventId: 'pajaro1' },
      ctx('click_evento', { detail: { eventId: 'pajaro2' } }),
      false,
    ],
    ['an unknown rule', { tipo: 'magia', n: 0 }, ctx('task'), false],
    ['a threshold that is no number', { tipo: 'tareas_hoy', tareas: '1' }, ctx('task'), false],
  ])('%s', (_name, regla, c, expected) => {
    expect(verdict(regla, c)).toBe(expected);
  });

  it('needs the chronicle only for the rules counting today', () => {
    expect(ruleApplies({ tipo: 'notas_hoy' }, 'note', true).needsChronicle).toBe(true);
    expect(ruleApplies({ tipo: 'contador_historia' }, 'note', true).needsChronicle).toBe(false);
  });
});

describe('the catalogue', () => {
  const story = compiledPack({
    id: 'sendero',
    logros: {
      cima: { icon: '⛰️', label: 'Summit', grupo: 'nivel', regla: { tipo: 'tareas_hoy', tareas: 3 } },
      faro: { icon: '🗼', label: 'Lighthouse', grupo: 'rare' },
      bruma: { icon: '🌫️', label: 'Mist' },
      racha_3: { icon: '🔥', label: 'Own streak', grupo: 'racha' },
    },
  });

  it('lists the built-in entries, then the story\u2019s firsts and its own, a later id replacing an earlier one', () => {
    const logros = buildLogros('sendero', story);
    const ids = [...logros.keys()];
    expect(ids.slice(0, 3)).toEqual(['misiones_10', 'misiones_25', 'misiones_100']);
    expect(ids.slice(35, 40)).toEqual([
      'sendero__primera_mision',
      'sendero__primera_concentracion',
      'sendero__primera_tarea',
      'sendero__primer_evento',
      'sendero__primera_nota',
    ]);
    expect(ids.slice(40)).toEqual(['cima', 'faro', 'bruma']);
    expect(logros.size).toBe(43);
    expect(logros.get('racha_3')).toEqual({ icon: '🔥', label: 'Own streak', regla: undefined });
    expect(logros.get('sendero__primera_tarea')?.regla).toEqual({
      tipo: 'contador_historia',
      contador: 'c_task',
      n: 1,
    });
  });

  it('puts the firsts in front of their groups and the story\u2019s own where they belong', () => {
    const grupos = buildLogrosGrupos('sendero', story);
    expect(grupos).toHaveLength(18);
    expect(grupos[0]).toEqual(['sendero__primera_mision', 'misiones_10', 'misiones_25', 'misiones_100']);
    expect(grupos[6]).toEqual(['nivel_5', 'nivel_10', 'nivel_25', 'nivel_50', 'cima']);
    expect(grupos[7]).toEqual([]);
    expect(grupos.slice(16)).toEqual([['faro'], ['bruma']]);
  });

  it('follows the story: another story brings its own firsts and none of the old one\u2019s', () => {
    const other = [...buildLogros('montana', null).keys()];
    expect(other).toContain('montana__primera_nota');
    expect(other.some((id) => id.startsWith('sendero__') || id === 'cima')).toBe(false);
  });
});
