import { describe, expect, it } from 'vitest';
import type { Horario, MisionDia, Rutina, Tarea } from '../records';
import { rutina as baseRutina } from '../testing';
import { pickCandidates } from '../inicio';
import { ReminderDesk } from './desk';
import {
  doneTodayCounts,
  insistLevelFor,
  insistMinutes,
  missionNudgeKeys,
  routineAppliesToday,
  routineDueSoon,
  type Today,
} from './rules';

// A fake clock: Tuesday 2026-03-10 at the given time.
const at = (hhmm: string, today = '2026-03-10', weekday = 2): Today => ({
  minuteOfDay: Number(hhmm.slice(0, -3)) * 60 + Number(hhmm.slice(-2)),
  today,
  weekday,
});

const rutina = (over: Partial<Rutina>): Rutina => baseRutina({ hora: '07:30', ...over });

const tarea = (over: Partial<Tarea>): Tarea => ({
  id: 1,
  text: 't',
  done: false,
  es_vuro: false,
  pospuesta: false,
  prioridad: false,
  esfuerzo: 'baja',
  duracion_est: 5,
  ambito: null,
  created: '2026-03-10 08:00:00',
  done_at: null,
  ...over,
});

const mision: MisionDia = { id: 7, text: 'Escribir', sessions: 0, primer_paso: null, intencion: null };

function desk() {
  const shown: string[] = [];
  const attention: number[] = [];
  const d = new ReminderDesk(
    new Set(),
    { show: (title, body) => shown.push(`${title}|${body}`), attention: () => attention.push(1) },
    {
      routineTitle: () => 'Soon',
      dailyTitle: () => 'Today',
      pendingBody: (n) => (n === 1 ? 'one waiting' : `${n} waiting`),
      insistTitle: () => 'Still waiting',
    },
  );
  return { d, shown, attention };
}

describe('routine due soon', () => {
  it.each([
    ['07:19', null],
    ['07:20', 1],
    ['07:35', 1],
    ['07:36', null],
  ])('a routine at 07:30 warned 10 minutes ahead, at %s', (hhmm, want) => {
    expect(routineDueSoon([rutina({})], new Set(), at(hhmm))?.id ?? null).toBe(want);
  });

  it('skips routines that are off, attended today, dismissed or not for today', () => {
    const day = at('07:25');
    for (const r of [
      rutina({ activa: false }),
      rutina({ last_done: '2026-03-10' }),
      rutina({ fecha: '2026-03-11' }),
      rutina({ dias: 'S-D' }),
      rutina({ dias: '1101111' }), // Tuesday off
      rutina({ hora: '0730' }),
    ]) {
      expect(routineDueSoon([r], new Set(), day)).toBeNull();
    }
    expect(routineDueSoon([rutina({})], new Set([1]), day)).toBeNull();
  });

  it.each([
    ['diario', 0, true],
    ['L-V', 1, true],
    ['L-V', 6, false],
    ['S-D', 0, true],
    ['0100000', 1, true],
    ['0100000', 2, false],
    ['otra cosa', 3, true],
  ])('days %s on weekday %d: %s', (dias, weekday, want) => {
    expect(routineAppliesToday(rutina({ dias }), { ...at('08:00'), weekday })).toBe(want);
  });

  it('notifies the earliest once with window attention, then the next when the first leaves', () => {
    const { d, shown, attention } = desk();
    const a = rutina({ id: 1, nombre: 'A', hora: '07:30' });
    const b = rutina({ id: 2, nombre: 'B', hora: '07:30', aviso_min_antes: 30 });
    const c = rutina({ id: 3, nombre: 'C', hora: '07:40' });
    for (const hhmm of ['07:25', '07:26', '07:30']) d.routine(true, [c, a, b], new Set(), at(hhmm));
    expect(shown).toEqual(['Soon|A · 07:30']);
    expect(attention).toHaveLength(1);
    d.routine(true, [c, a, b], new Set([1]), at('07:31'));
    expect(shown).toEqual(['Soon|A · 07:30', 'Soon|B · 07:30']);
    d.routine(true, [c, a, b], new Set(), at('07:36'));
    expect(shown.at(-1)).toBe('Soon|C · 07:40');
  });

  it('shows nothing without permission and keeps the key for later', () => {
    const { d, shown } = desk();
    d.routine(false, [rutina({})], new Set(), at('07:25'));
    d.routine(true, [rutina({})], new Set(), at('07:26'));
    expect(shown).toHaveLength(1);
  });
});

describe('daily reminder', () => {
  it('waits for the first task count before it decides the day', () => {
    const { d, shown } = desk();
    d.daily(true, '09:00', null, at('10:00'));
    expect(shown).toEqual([]);
    d.daily(true, '09:00', 1, at('10:00'));
    d.daily(true, '09:00', 3, at('10:30'));
    expect(shown).toEqual(['Today|one waiting']);
  });

  it('waits for the setting, then uses up the day on an empty first count', () => {
    const { d, shown } = desk();
    d.daily(true, null, 2, at('10:00'));
    d.daily(true, '09:00', 0, at('10:00'));
    d.daily(true, '09:00', 2, at('10:01'));
    expect(shown).toEqual([]);
  });

  it.each([
    ['off', '23:59'],
    ['09:00', '08:59'],
    ['24:00', '23:59'],
    ['9', '23:59'],
  ])('stays quiet with %s at %s', (daily, hhmm) => {
    const { d, shown } = desk();
    d.daily(true, daily, 2, at(hhmm));
    expect(shown).toEqual([]);
  });
});

describe('mission insistence', () => {
  const hours = [780, 1020];
  it.each([
    ['firme', ['insist-7-780-2026-03-10', 'insist-7-1020-2026-03-10']],
    ['media', ['insist-7-780-2026-03-10']],
    ['suave', []],
  ] as const)('at 18:00 with level %s', (level, want) => {
    expect(missionNudgeKeys(mision, level, hours, at('18:00'))).toEqual(want);
  });

  it('stops once the mission has a session today, and starts anew for a new mission', () => {
    expect(missionNudgeKeys({ ...mision, sessions: 1 }, 'firme', hours, at('18:00'))).toEqual([]);
    const { d, shown } = desk();
    d.insist(true, mision, 'firme', hours, at('18:00'));
    d.insist(true, mision, 'firme', hours, at('18:01'));
    d.insist(true, { ...mision, id: 8, text: 'Leer' }, 'media', hours, at('18:02'));
    expect(shown).toEqual(['Still waiting|Escribir', 'Still waiting|Escribir', 'Still waiting|Leer']);
  });

  it('waits for the mission, the level and the hours to be loaded', () => {
    const { d, shown } = desk();
    d.insist(true, undefined, 'media', hours, at('18:00'));
    d.insist(true, mision, null, hours, at('18:00'));
    d.insist(true, mision, 'media', null, at('18:00'));
    expect(shown).toEqual([]);
    d.insist(true, mision, 'suave', hours, at('18:00'));
    expect(shown).toEqual([]);
  });

  it.each([
    [null, [780, 1020]],
    ['', []],
    ['17:00, 9:00,abc,7:5,13:30', [540, 810, 1020]],
  ])('hours from %j', (stored, want) => {
    expect(insistMinutes(stored)).toEqual(want);
  });

  it.each([
    ['firme', '2026-03-10', 'firme'],
    ['firme', '2026-03-09', 'media'],
    ['fuerte', '2026-03-10', 'media'],
    [null, null, 'media'],
  ])('level %s chosen on %s reads as %s', (stored, dia, want) => {
    expect(insistLevelFor(stored, dia, '2026-03-10')).toBe(want);
  });
});

describe('counts', () => {
  const horarios: Horario[] = [
    { id: 1, nombre: 'Trabajo', dias: '{"1":{"i":"09:00","f":"17:00"}}', color: '#3b82f6' },
    { id: 2, nombre: 'Casa', dias: '{}', color: '#16a34a' },
  ];
  it('counts the small tasks waiting today', () => {
    const tasks = [
      tarea({}),
      tarea({ done: true }),
      tarea({ es_vuro: true }),
      tarea({ pospuesta: true }),
      tarea({ ambito: 'Trabajo' }), // Monday only: not today
      tarea({ ambito: 'Trabajo', prioridad: true }),
      tarea({ ambito: 'Casa' }),
      tarea({ ambito: 'Nadie' }),
    ];
    const waiting = (weekday: number) => pickCandidates(tasks, { horarios, actual: null, nowMin: 0, weekday }).length;
    expect(waiting(2)).toBe(4);
    expect(waiting(1)).toBe(5);
  });

  it("counts today's finished tasks and missions apart", () => {
    const tasks = [
      tarea({ done: true, done_at: '2026-03-10 09:00:00' }),
      tarea({ done: true, done_at: '2026-03-10 10:00:00', es_vuro: true }),
      tarea({ done: true, done_at: '2026-03-09 23:59:59' }),
      tarea({ done: false, done_at: '2026-03-10 09:00:00' }),
    ];
    expect(doneTodayCounts(tasks, '2026-03-10')).toEqual({ tareas: 1, misiones: 1 });
  });
});
