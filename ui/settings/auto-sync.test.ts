import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { horariosState } from '$planning/horarios-state.svelte';
import { refreshTicks } from '$base/ui-state.svelte';
import {
  AUTO_SYNC_PERIOD_MS,
  autoSyncRunner,
  scheduleAutoSync,
  type AutoSyncDeps,
  type IntervalClock,
  type VisibilitySource,
} from './auto-sync';
import type { Horario } from '$planning/records';
import type { Invoke } from './sync-result';

// The native side as a table of answers; every call is recorded. A name
// without an answer answers null.
type Answer = (args: Record<string, unknown>) => unknown;
let answers: Map<string, Answer>;
let calls: { name: string; args: Record<string, unknown> }[];

const invoke = (async (name: string, args: Record<string, unknown> = {}) => {
  calls.push({ name, args });
  const answer = answers.get(name);
  return answer ? answer(args) : null;
}) as Invoke;

const NOW = new Date('2026-03-04T05:06:07.089Z');
const deps: AutoSyncDeps = { invoke, now: () => new Date(Date.now()) };
const named = (name: string) => calls.filter((c) => c.name === name);
const writes = () => calls.filter((c) => ['set_setting', 'activar_webdav'].includes(c.name)).map((c) => c.args);
const fail =
  (text: string): Answer =>
  () =>
    Promise.reject(text);

function settings(values: Record<string, string | null>) {
  answers.set('get_setting', ({ key }) => values[String(key)] ?? null);
}
const folderOn = () => {
  settings({ sync_carpeta: '/compartida', sync_auto_activo: '1' });
  answers.set('leer_password_backup', () => 'clave');
};
const webdavOn = () =>
  answers.set('leer_config_webdav', () => ({
    activo: true,
    url: 'https://dav.example/nuvel/',
    usuario: 'u',
    tiene_password: true,
  }));

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  answers = new Map();
  calls = [];
  refreshTicks.tick = 0;
  refreshTicks.notifTick = 0;
  horariosState.horarios = [];
});

afterEach(() => vi.useRealTimers());

describe('one run', () => {
  it('with nothing set up only reads, and writes nothing', async () => {
    await autoSyncRunner(deps)();
    expect(calls.map((c) => c.name).sort()).toEqual([
      'get_setting',
      'get_setting',
      'leer_config_webdav',
      'leer_password_backup',
    ]);
  });

  it.each([
    ['no folder', { sync_carpeta: '', sync_auto_activo: '1' }, () => 'clave'],
    ['switch not exactly "1"', { sync_carpeta: '/c', sync_auto_activo: 'true' }, () => 'clave'],
    ['switch absent', { sync_carpeta: '/c' }, () => 'clave'],
    ['no backup password', { sync_carpeta: '/c', sync_auto_activo: '1' }, () => null],
    ['empty backup password', { sync_carpeta: '/c', sync_auto_activo: '1' }, () => ''],
    ['unreadable backup password', { sync_carpeta: '/c', sync_auto_activo: '1' }, fail('Secret Service: locked')],
  ])('skips the folder with %s', async (_, values, password) => {
    settings(values);
    answers.set('leer_password_backup', password);
    webdavOn();
    await autoSyncRunner(deps)();
    expect(named('sincronizar_carpeta')).toEqual([]);
    expect(named('sincronizar_webdav')).toHaveLength(1);
  });

  it.each([
    ['switched off', { activo: false, url: 'https://d/', tiene_password: true }],
    ['without an address', { activo: true, url: '', tiene_password: true }],
    ['without a password', { activo: true, url: 'https://d/', tiene_password: false }],
  ])('skips WebDAV %s', async (_, config) => {
    answers.set('leer_config_webdav', () => config);
    await autoSyncRunner(deps)();
    expect(named('sincronizar_webdav')).toEqual([]);
  });

  it('syncs the folder then WebDAV, each result stored, the WebDAV one last', async () => {
    folderOn();
    webdavOn();
    const folder = { modo: 'fusionar', tareas: 2, total: 2 };
    const webdav = { modo: 'fusionar', tareas: 0, total: 0, reloj_sospechoso: false };
    answers.set('sincronizar_carpeta', () => folder);
    answers.set('sincronizar_webdav', () => {
      vi.setSystemTime(NOW.getTime() + 1500);
      return webdav;
    });
    const schedules: Horario[] = [{ id: 1, nombre: 'Mañana', dias: '{}', color: '#88aacc' }];
    answers.set('list_horarios', () => schedules);

    await autoSyncRunner(deps)();

    expect(named('sincronizar_carpeta').map((c) => c.args)).toEqual([
      { carpeta: '/compartida', password: 'clave', automatico: true },
    ]);
    expect(named('sincronizar_webdav').map((c) => c.args)).toEqual([{ automatico: true }]);
    const stored = named('set_setting').map((c) => c.args);
    expect(stored.map((a) => a.key)).toEqual(['sync_ultimo_resumen', 'sync_ultimo_resumen']);
    // The stored text keeps the key order and the answer exactly as it came.
    expect(stored[0].value).toBe(JSON.stringify({ fecha: '2026-03-04T05:06:07.089Z', resumen: folder }));
    expect(JSON.parse(String(stored[1].value))).toEqual({ fecha: '2026-03-04T05:06:08.589Z', resumen: webdav });
    // Only the folder's result changed something: one reload.
    expect([refreshTicks.tick, refreshTicks.notifTick]).toEqual([1, 1]);
    expect(named('list_horarios')).toHaveLength(1);
    expect(horariosState.horarios).toEqual(schedules);
  });

  it('keeps the old schedules when their reload fails', async () => {
    folderOn();
    const old: Horario[] = [{ id: 7, nombre: 'Tarde', dias: '{}', color: '#ccaa88' }];
    horariosState.horarios = old;
    answers.set('sincronizar_carpeta', () => ({ modo: 'fusionar', tareas: 1, total: 1 }));
    answers.set('set_setting', fail('database is locked'));
    answers.set('list_horarios', fail('database is locked'));
    await autoSyncRunner(deps)();
    expect(horariosState.horarios).toEqual(old);
    expect(refreshTicks.tick).toBe(1);
  });

  it('a wrong password in the folder switches its automatic sync off, and WebDAV still runs', async () => {
    folderOn();
    webdavOn();
    answers.set('sincronizar_carpeta', fail('CONTRASEÑA_INCORRECTA'));
    answers.set('sincronizar_webdav', () => ({ modo: 'fusionar', total: 0 }));
    await autoSyncRunner(deps)();
    expect(named('set_setting')[0].args).toEqual({ key: 'sync_auto_activo', value: '0' });
    expect(named('sincronizar_webdav')).toHaveLength(1);
    expect(named('activar_webdav')).toEqual([]);
  });

  it('a wrong password on WebDAV switches WebDAV off; a failing switch is dropped', async () => {
    webdavOn();
    answers.set('sincronizar_webdav', fail('CONTRASEÑA_INCORRECTA'));
    answers.set('activar_webdav', fail('Secret Service: locked'));
    await expect(autoSyncRunner(deps)()).resolves.toBeUndefined();
    expect(writes()).toEqual([{ activo: false }]);
  });

  it.each(['WEBDAV_RED', 'SE_REQUIERE_CONTRASEÑA', 'WEBDAV_HTTP_401', 'CONTRASEÑA_INCORRECTA: archivo x'])(
    'any other failure (%s) changes nothing',
    async (error) => {
      folderOn();
      webdavOn();
      answers.set('sincronizar_carpeta', fail(error));
      answers.set('sincronizar_webdav', fail(error));
      await autoSyncRunner(deps)();
      expect(writes()).toEqual([]);
    },
  );
});

describe('schedule', () => {
  const clock: IntervalClock = {
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
  };

  function fakeDocument() {
    let visible = true;
    const listeners = new Set<() => void>();
    const source: VisibilitySource = {
      isVisible: () => visible,
      onChange: (l) => {
        listeners.add(l);
        return () => listeners.delete(l);
      },
    };
    const show = (v: boolean) => {
      visible = v;
      for (const l of listeners) l();
    };
    return { source, show, listeners };
  }

  // Every run starts by asking for the backup password.
  const runs = () => named('leer_password_backup').length;

  it('runs at mount, every 15 minutes, and when the window shows again, until stopped', async () => {
    const doc = fakeDocument();
    const stop = scheduleAutoSync(autoSyncRunner(deps), clock, doc.source);
    expect(runs()).toBe(1);

    await vi.advanceTimersByTimeAsync(AUTO_SYNC_PERIOD_MS - 1);
    expect(runs()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs()).toBe(2);

    doc.show(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(runs()).toBe(2);
    doc.show(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(runs()).toBe(3);

    stop();
    expect(doc.listeners.size).toBe(0);
    await vi.advanceTimersByTimeAsync(3 * AUTO_SYNC_PERIOD_MS);
    doc.show(true);
    expect(runs()).toBe(3);
  });

  it('starts no second run while one is in progress', async () => {
    let finish = () => {};
    webdavOn();
    answers.set('sincronizar_webdav', () => new Promise((resolve) => (finish = () => resolve({ total: 0 }))));
    const doc = fakeDocument();
    const stop = scheduleAutoSync(autoSyncRunner(deps), clock, doc.source);
    await vi.advanceTimersByTimeAsync(0);
    expect(named('sincronizar_webdav')).toHaveLength(1);

    doc.show(true);
    await vi.advanceTimersByTimeAsync(AUTO_SYNC_PERIOD_MS);
    expect(runs()).toBe(1);

    finish();
    await vi.advanceTimersByTimeAsync(0);
    doc.show(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(runs()).toBe(2);
    expect(named('sincronizar_webdav')).toHaveLength(2);
    stop();
  });
});
