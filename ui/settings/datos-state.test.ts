import { beforeEach, describe, expect, it, vi } from 'vitest';

// The native side as a table of answers; every call is recorded.
type Answer = (args: Record<string, unknown>) => unknown;
const answers = new Map<string, Answer>();
const calls: { name: string; args: Record<string, unknown> }[] = [];

vi.mock('$base/invoke', async (original) => {
  const real = await original<typeof import('$base/invoke')>();
  const invoke = async (name: string, args: Record<string, unknown> = {}) => {
    calls.push({ name, args });
    const answer = answers.get(name);
    if (!answer) return null;
    return answer(args);
  };
  return {
    ...real,
    invoke,
    saveDialog: (options: unknown) => invoke('plugin:dialog|save', { options }),
    openDialog: (options: unknown) => invoke('plugin:dialog|open', { options }),
  };
});

import { idiomaPref } from '$base/texts';
import { RELOAD_CARRY_KEY, type SessionStore } from './after-reload';
import { AjustesState } from './ajustes-state.svelte';
import { DatosState } from './datos-state.svelte';
import { memoryStore } from './testing';

const merged = { modo: 'fusionar', tareas: 1, total: 1 };
const fail = (text: string) => () => Promise.reject(text);
const named = (name: string) => calls.filter((c) => c.name === name);

function state() {
  const errors: string[] = [];
  const d = new DatosState({
    onError: (e) => errors.push(String(e)),
    reloadHorarios: async () => {},
    reloadPage: () => {},
  });
  return { d, errors };
}

beforeEach(() => {
  idiomaPref.pref = 'en';
  answers.clear();
  calls.length = 0;
});

describe('import', () => {
  it('judges a chosen file at once: a backup offers the modes, anything else goes to the error line', async () => {
    const { d, errors } = state();
    answers.set('plugin:dialog|open', () => '/copias/rota.json');
    answers.set('check_import_file', fail('El archivo no es un respaldo válido (JSON).'));
    await d.chooseImportFile();
    expect(d.importFile).toBeNull();
    expect(errors).toEqual(["This file isn't a valid backup: it isn't JSON, or it was cut short."]);
    const open = named('plugin:dialog|open')[0].args.options;
    expect(open).toEqual({
      title: 'Import…',
      multiple: false,
      filters: [{ name: 'Nuvel backup', extensions: ['json', 'nuvel_bk'] }],
    });

    answers.set('plugin:dialog|open', () => '/copias/buena.json');
    answers.set('check_import_file', () => null);
    await d.chooseImportFile();
    expect(d.importFile).toBe('/copias/buena.json');
    expect(named('check_import_file').map((c) => c.args)).toEqual([
      { ruta: '/copias/rota.json' },
      { ruta: '/copias/buena.json' },
    ]);
  });

  it('a cancelled choice changes nothing', async () => {
    const { d, errors } = state();
    d.importFile = '/copias/antes.json';
    await d.chooseImportFile();
    expect([d.importFile, errors, named('check_import_file')]).toEqual(['/copias/antes.json', [], []]);
  });

  it('asks for the password when the stored one does not open the file, and keeps the file', async () => {
    const { d, errors } = state();
    d.storedPassword = 'vieja';
    d.importFile = '/copias/sellada.nuvel_bk';
    answers.set('import_from_file', ({ password }) =>
      password === 'buena' ? merged : Promise.reject('CONTRASEÑA_INCORRECTA'),
    );
    await d.importWith('fusionar');
    const asked = ['pedir', 'Wrong password. Try again.', '/copias/sellada.nuvel_bk'];
    expect([d.dialog, d.dialogError, d.importFile]).toEqual(asked);

    d.typed = 'otra';
    await d.confirmAsked();
    expect([d.dialog, d.dialogError, d.importFile]).toEqual(asked);

    d.typed = 'buena';
    await d.confirmAsked();
    expect(d.dialog).toBe('none');
    expect(d.importFile).toBeNull();
    expect(d.storedPassword).toBe('buena');
    expect(named('guardar_password_backup').map((c) => c.args)).toEqual([{ password: 'buena' }]);
    expect(named('import_from_file').at(-1)?.args).toEqual({
      ruta: '/copias/sellada.nuvel_bk',
      password: 'buena',
      modo: 'fusionar',
    });
    expect(d.backupMessage).toBe('Merged from your other device: 1 task.');
    expect(errors).toEqual([]);
  });

  it.each([
    ['RESPALDO_SIN_IDENTIDAD', /older version/],
    ['JSON inválido', /^JSON inválido$/],
  ])('shows %s in the error line and drops the file', async (code, shown) => {
    const { d, errors } = state();
    d.importFile = '/copias/a.json';
    answers.set('import_from_file', fail(code));
    await d.importWith('fusionar');
    expect(d.importFile).toBeNull();
    expect(d.dialog).toBe('none');
    expect(errors).toHaveLength(1);
    expect(errors[0]).toMatch(shown);
  });

  it('runs one import while one is out', async () => {
    const { d } = state();
    d.importFile = '/copias/a.json';
    let finish: (v: unknown) => void = () => {};
    answers.set('import_from_file', () => new Promise((r) => (finish = r)));
    const first = d.importWith('fusionar');
    await d.importWith('fusionar');
    expect(d.busy).toBe('import');
    finish(merged);
    await first;
    expect(named('import_from_file')).toHaveLength(1);
    expect(d.busy).toBe('');
  });
});

describe('export', () => {
  it('creates the missing password first, then has the chosen file written sealed', async () => {
    const { d, errors } = state();
    d.protect = true;
    answers.set('plugin:dialog|save', () => '/copias/a.nuvel_bk');
    await d.exportData();
    expect(d.dialog).toBe('crear');
    expect(calls).toEqual([]);

    d.typed = d.repeated = 'clave';
    await d.confirmCreate();
    await vi.waitFor(() => expect(d.backupMessage).toBe('Backup saved to the chosen file.'));
    expect(named('export_to_file').map((c) => c.args)).toEqual([{ ruta: '/copias/a.nuvel_bk', password: 'clave' }]);
    const save = named('plugin:dialog|save')[0].args.options as { defaultPath: string; filters: unknown };
    expect(save.defaultPath).toMatch(/^nuvel-backup-\d{8}\.nuvel_bk$/);
    expect(save.filters).toEqual([{ name: 'Nuvel backup', extensions: ['nuvel_bk'] }]);
    expect(errors).toEqual([]);
  });

  it('reports a file that read back empty in the words of the error line', async () => {
    const { d, errors } = state();
    answers.set('plugin:dialog|save', () => '/x.json');
    answers.set('export_to_file', fail('EXPORTACION_VACIA'));
    await d.exportData();
    expect(named('export_to_file').map((c) => c.args)).toEqual([{ ruta: '/x.json', password: null }]);
    expect(errors).toEqual([
      'The export looked successful but the saved file came out empty. Try a different location and export again.',
    ]);
    expect(d.backupMessage).toBe('');
  });

  it('says so when the save dialog is cancelled, and exports nothing', async () => {
    const { d } = state();
    await d.exportData();
    expect(d.backupMessage).toBe('Export cancelled.');
    expect(named('export_to_file')).toHaveLength(0);
  });
});

describe('restore', () => {
  it('asks for the password the stored one does not open, and never stores the typed one', async () => {
    const { d, errors } = state();
    d.storedPassword = 'vieja';
    answers.set('restaurar_respaldo_local', ({ password }) =>
      password === 'buena' ? { modo: 'reemplazar', total: 3 } : Promise.reject('CONTRASEÑA_INCORRECTA'),
    );
    d.askRestore('nuvel-respaldo-a.nuvel_bk');
    await d.restoreConfirmed();
    expect([d.confirmBackup, d.passwordBackup, d.restoreError]).toEqual([
      null,
      'nuvel-respaldo-a.nuvel_bk',
      'Wrong password. Try again.',
    ]);
    d.restorePassword = 'buena';
    await d.restoreWithTyped();
    expect(d.passwordBackup).toBeNull();
    expect(d.backupMessage).toMatch(/^Restored: .*Reloading…$/);
    expect(named('guardar_password_backup')).toHaveLength(0);
    expect(errors).toEqual([]);
  });
});

describe('the reload after a restore', () => {
  const leftOut = { modo: 'reemplazar', tareas: 1, total: 1, filas_invalidas: 1 };
  const told = "Restored: 1 task. 1 item couldn't be read and was left out; everything else came through.";

  // The screen as the person has it: each visit is a new one, as each page load is.
  function screen(session: SessionStore) {
    let reloads = 0;
    const s = new AjustesState({ session, reloadPage: () => reloads++ });
    return { s, reloads: () => reloads };
  }

  it('brings the person back to the tab with the result, the rows left out told, until they move on', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      const session = memoryStore();
      const before = screen(session);
      expect(before.s.tab).toBe('general');
      before.s.showTab('datos');
      before.s.datos.subTab = 'auto';
      answers.set('restaurar_respaldo_local', () => leftOut);
      before.s.datos.askRestore('nuvel-respaldo-a.nuvel_bk');
      await before.s.datos.restoreConfirmed();
      expect([before.s.datos.backupMessage, before.s.datos.backupWarns]).toEqual([told + ' Reloading…', true]);
      expect(before.reloads()).toBe(0);
      vi.advanceTimersByTime(900);
      expect(before.reloads()).toBe(1);

      const after = screen(session);
      expect([after.s.tab, after.s.datos.subTab]).toEqual(['datos', 'auto']);
      expect([after.s.datos.backupMessage, after.s.datos.backupWarns]).toEqual([told, true]);
      // A sub-tab is still the tab.
      after.s.datos.subTab = 'manual';
      expect(after.s.datos.backupMessage).toBe(told);
      after.s.showTab('avanzado');
      after.s.showTab('datos');
      expect(after.s.datos.backupMessage).toBe('');
      // Nor does a later visit tell it again.
      expect(screen(session).s.tab).toBe('general');
      expect(session.values.size).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it('another action tells its own result in place of the carried one', async () => {
    const session = memoryStore();
    session.setItem(RELOAD_CARRY_KEY, JSON.stringify({ subTab: 'manual', restaurado: { tareas: 1 } }));
    const { s } = screen(session);
    expect(s.datos.backupMessage).toBe('Restored: 1 task.');
    await s.datos.exportData();
    expect(s.datos.backupMessage).toBe('Export cancelled.');
    s.showTab('general');
    s.showTab('datos');
    expect(s.datos.backupMessage).toBe('Export cancelled.');
  });

  it.each([
    ['has gone to another tab', (s: AjustesState) => s.showTab('general')],
    ['has left the screen', (s: AjustesState) => s.leave()],
  ])('reloads without bringing back a person who %s meanwhile', async (_, moveOn) => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      const session = memoryStore();
      const { s, reloads } = screen(session);
      s.showTab('datos');
      answers.set('restaurar_respaldo_local', () => leftOut);
      s.datos.askRestore('nuvel-respaldo-a.nuvel_bk');
      await s.datos.restoreConfirmed();
      moveOn(s);
      vi.advanceTimersByTime(900);
      expect([reloads(), session.values.size]).toEqual([1, 0]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('a reset comes back to the tab, with no result of its own to tell again', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      const session = memoryStore();
      const { s, reloads } = screen(session);
      s.showTab('datos');
      await s.datos.reset('progreso', null);
      expect(s.datos.backupMessage).toBe('Progress reset. Reloading…');
      vi.advanceTimersByTime(900);
      expect(reloads()).toBe(1);
      const after = screen(session).s;
      expect([after.tab, after.datos.subTab, after.datos.backupMessage]).toEqual(['datos', 'manual', '']);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('the backup line', () => {
  // However the answer came, a result that tells of something left out or
  // amiss is shown as a warning, and the next message does not keep it.
  it.each([
    ['a merge', 'import', { modo: 'fusionar', tareas: 1, total: 1 }, false],
    ['a merge that left rows out', 'import', { modo: 'fusionar', tareas: 1, total: 1, filas_invalidas: 2 }, true],
    ['a merge from a clock far ahead', 'import', { modo: 'fusionar', total: 0, reloj_sospechoso: true }, true],
    ['a replace', 'import', { modo: 'reemplazar', total: 3 }, false],
    ['a replace that left a row out', 'import', { modo: 'reemplazar', total: 3, filas_invalidas: 1 }, true],
    ['a restore', 'restore', { modo: 'reemplazar', total: 3 }, false],
    ['a restore that left a row out', 'restore', { modo: 'reemplazar', total: 3, filas_invalidas: 1 }, true],
    ['a restore whose count is no number', 'restore', { modo: 'reemplazar', total: 3, filas_invalidas: 'x' }, false],
  ] as const)('%s', async (_, way, answer, warns) => {
    const { d, errors } = state();
    answers.set('import_from_file', () => answer);
    answers.set('restaurar_respaldo_local', () => answer);
    if (way === 'import') {
      d.importFile = '/copias/a.json';
      await d.importWith(answer.modo);
    } else {
      d.askRestore('nuvel-respaldo-a.nuvel_bk');
      await d.restoreConfirmed();
    }
    expect(errors).toEqual([]);
    expect([d.backupMessage.includes('left out') || d.backupMessage.includes('clock'), d.backupWarns]).toEqual([
      warns,
      warns,
    ]);
    await d.exportData();
    expect([d.backupMessage, d.backupWarns]).toEqual(['Export cancelled.', false]);
  });
});

describe('folder sync', () => {
  it('runs once however often it is pressed, and a wrong password switches it off', async () => {
    const { d } = state();
    d.folder = '/compartida';
    d.storedPassword = 'clave';
    d.autoFolder = true;
    let finish: (v: unknown) => void = () => {};
    answers.set('sincronizar_carpeta', () => new Promise((_, reject) => (finish = reject)));
    const first = d.syncFolderNow();
    await d.syncFolderNow();
    finish('CONTRASEÑA_INCORRECTA');
    await first;
    expect(named('sincronizar_carpeta')).toHaveLength(1);
    expect(named('sincronizar_carpeta')[0].args).toEqual({
      carpeta: '/compartida',
      password: 'clave',
      automatico: false,
    });
    expect(d.autoFolder).toBe(false);
    expect(named('set_setting').map((c) => c.args)).toEqual([{ key: 'sync_auto_activo', value: '0' }]);
    expect([d.folderFailed, d.folderMessage.startsWith('Turned off automatic sync:')]).toEqual([true, true]);
  });

  it('a wrong password by hand, with automatic sync off, says only that the passwords differ', async () => {
    const { d } = state();
    d.folder = '/compartida';
    d.storedPassword = 'clave';
    answers.set('sincronizar_carpeta', fail('CONTRASEÑA_INCORRECTA'));
    await d.syncFolderNow();
    expect(d.folderFailed).toBe(true);
    expect(d.folderMessage).toMatch(/^This device's encryption password doesn't match/);
    expect(d.folderMessage).not.toMatch(/Turned off|turn it back on/);

    answers.set('sincronizar_carpeta', () => merged);
    await d.syncFolderNow();
    expect([d.folderFailed, d.folderMessage]).toEqual([false, 'Merged from your other device: 1 task.']);
  });

  it('switching on asks for a folder, then a password, then syncs at once', async () => {
    const { d } = state();
    answers.set('plugin:dialog|open', () => '/compartida');
    answers.set('sincronizar_carpeta', () => merged);
    await d.toggleAutoFolder();
    expect(d.folder).toBe('/compartida');
    expect(d.dialog).toBe('crear');
    expect(d.autoFolder).toBe(false);
    d.typed = d.repeated = 'clave';
    await d.confirmCreate();
    await vi.waitFor(() => expect(d.folderMessage).toBe('Merged from your other device: 1 task.'));
    expect(d.autoFolder).toBe(true);
    expect(named('set_setting').map((c) => c.args.key)).toEqual([
      'sync_carpeta',
      'sync_auto_activo',
      'sync_ultimo_resumen',
    ]);
  });

  it('a cancelled folder choice leaves the switch off', async () => {
    const { d } = state();
    await d.toggleAutoFolder();
    expect([d.folder, d.autoFolder, d.dialog]).toEqual([null, false, 'none']);
  });
});

describe('the backup password without a keyring service', () => {
  it('says so from the load and on a failed create, in the user language, and stores nothing', async () => {
    idiomaPref.pref = 'es';
    const { d, errors } = state();
    answers.set('leer_password_backup', fail('SIN_LLAVERO'));
    answers.set('guardar_password_backup', fail('SIN_LLAVERO'));
    await d.load();
    await vi.waitFor(() => expect(d.keyringFailure).toBe('SIN_LLAVERO'));
    d.openCreate(null);
    d.typed = d.repeated = 'clave segura';
    await d.confirmCreate();
    expect(d.dialog).toBe('crear');
    expect(d.dialogError).toMatch(/^Este escritorio no tiene un servicio de llavero/);
    expect(d.storedPassword).toBeNull();
    expect(errors).toEqual([]);
  });

  it('a keyring that answers again clears the word; another failure shows as it came', async () => {
    const { d } = state();
    d.keyringFailure = 'SIN_LLAVERO';
    answers.set(
      'guardar_password_backup',
      fail('Object does not exist at path “/org/freedesktop/secrets/collection/login”'),
    );
    d.openCreate(() => {});
    d.typed = d.repeated = 'clave segura';
    await d.confirmCreate();
    expect([d.keyringFailure, d.dialogError]).toEqual([
      null,
      'Object does not exist at path “/org/freedesktop/secrets/collection/login”',
    ]);
    answers.set('guardar_password_backup', () => null);
    await d.confirmCreate();
    expect([d.keyringFailure, d.storedPassword, d.dialog]).toEqual([null, 'clave segura', 'none']);
  });
});
