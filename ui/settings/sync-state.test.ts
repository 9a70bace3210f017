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
    return answer ? answer(args) : null;
  };
  return { ...real, invoke };
});

import { idiomaPref } from '$base/texts';
import { SyncState, type SyncHost } from './sync-state.svelte';

const fail = (text: string) => () => Promise.reject(text);
const named = (name: string) => calls.filter((c) => c.name === name);
const names = () => calls.map((c) => c.name);

const plainConfig = {
  url: 'https://dav.example.com/n/',
  usuario: 'ana',
  activo: false,
  tiene_password: true,
  huella: null,
};
const pairedConfig = {
  url: 'https://10.9.8.7:8443/',
  usuario: 'nuvel',
  activo: true,
  tiene_password: true,
  huella: 'AB:CD',
};
const status = { puerto: 8443, huella: 'AB:CD', ip: '10.9.8.7', anunciado: false, password: 'f00d' };
const merged = { modo: 'fusionar', tareas: 1, total: 1 };

function state({
  password = 'clave',
  folder = null,
  ...over
}: Partial<Omit<SyncHost, 'folder'>> & { password?: string | null; folder?: string | null } = {}) {
  const pending: (() => void)[] = [];
  const copied: string[] = [];
  let reloads = 0;
  const s = new SyncState({
    desktop: true,
    storedPassword: () => password,
    folder: () => folder,
    openCreate: (then) => void pending.push(then),
    reloadLastSync: async () => void reloads++,
    copy: async (text) => void copied.push(text),
    ...over,
  });
  return { s, pending, copied, reloads: () => reloads };
}

beforeEach(() => {
  idiomaPref.pref = 'en';
  answers.clear();
  calls.length = 0;
});

describe('opening the screen', () => {
  it('opens the folder tab when only a folder is set, after every load', async () => {
    let folderDone!: () => void;
    const { s } = state({ folder: '/srv/sync' });
    const loading = s.load(new Promise<void>((r) => (folderDone = r)));
    await Promise.resolve();
    expect(s.method).toBe('webdav');
    folderDone();
    await loading;
    expect(s.method).toBe('carpeta');
    expect(names().sort()).toEqual(['estado_servidor_local', 'leer_config_webdav']);
  });

  it('keeps a tab chosen while the screen still loads', async () => {
    let folderDone!: () => void;
    const { s } = state({ folder: '/srv/sync' });
    const loading = s.load(new Promise<void>((r) => (folderDone = r)));
    s.method = 'servidor-local';
    folderDone();
    await loading;
    expect(s.method).toBe('servidor-local');
  });

  it('keeps the WebDAV tab when a connection is set up too, and takes its values', async () => {
    answers.set('leer_config_webdav', () => pairedConfig);
    answers.set('estado_servidor_local', () => status);
    const { s } = state({ folder: '/srv/sync' });
    await s.load(Promise.resolve());
    expect([s.method, s.view, s.url, s.user, s.active, s.pin]).toEqual([
      'webdav',
      'conectado',
      pairedConfig.url,
      'nuvel',
      true,
      'AB:CD',
    ]);
    expect(s.server).toEqual(status);
  });

  it('reads a failed load as nothing set, and asks for no server status off the desktop', async () => {
    answers.set('leer_config_webdav', fail('Secret Service: x'));
    const { s } = state({ desktop: false });
    s.savedUrl = 'https://stale/';
    s.hasPassword = true;
    await s.load(Promise.resolve());
    expect([s.savedUrl, s.url, s.hasPassword, s.pin, s.view]).toEqual(['', '', false, null, 'formulario']);
    expect(names()).toEqual(['leer_config_webdav']);
  });

  it('keeps what the user typed while the stored settings were on their way, and fills the rest', async () => {
    let answer!: (config: unknown) => void;
    answers.set('leer_config_webdav', () => new Promise((r) => (answer = r)));
    const { s } = state();
    const loading = s.load(Promise.resolve());
    s.url = '  https://dav.example.com/n ';
    answer({ ...plainConfig, url: '', usuario: 'ana' });
    await loading;
    expect([s.url, s.user, s.savedUrl, s.hasPassword, s.view]).toEqual([
      '  https://dav.example.com/n ',
      'ana',
      '',
      true,
      'formulario',
    ]);

    // Saved, the form holds the connection as stored, and a later load fills it again.
    let stored: unknown = { ...plainConfig, usuario: 'bea' };
    answers.set('leer_config_webdav', () => stored);
    s.user = ' bea ';
    await s.saveAndTest();
    expect(named('guardar_config_webdav')[0].args).toMatchObject({
      url: '  https://dav.example.com/n ',
      usuario: ' bea ',
    });
    expect([s.url, s.user, s.view]).toEqual([plainConfig.url, 'bea', 'conectado']);
    stored = { ...plainConfig, usuario: 'carla' };
    await s.loadWebdav();
    expect(s.user).toBe('carla');
  });
});

describe('save and test', () => {
  it('passes no password when the field is empty, then shows the connected view', async () => {
    answers.set('leer_config_webdav', () => plainConfig);
    const { s } = state();
    s.url = plainConfig.url;
    s.user = 'ana';
    s.editing = true;
    await s.saveAndTest();
    expect(named('guardar_config_webdav')[0].args).toEqual({ url: plainConfig.url, usuario: 'ana', password: null });
    expect(names()).toEqual(['guardar_config_webdav', 'probar_webdav', 'leer_config_webdav']);
    expect([s.message, s.error, s.editing, s.view, s.busy]).toEqual([
      'Connected. The folder is ready.',
      '',
      false,
      'conectado',
      false,
    ]);
  });

  it.each([
    ['guardar_config_webdav', 'URL_NO_HTTPS', /^The address must start with https:\/\//, 'secreto'],
    ['guardar_config_webdav', 'WEBDAV_CLIENTE', /^WEBDAV_CLIENTE$/, 'secreto'],
    ['probar_webdav', 'WEBDAV_HTTP_500', /^The server answered with an error \(500\)\.$/, ''],
    ['probar_webdav', 'WEBDAV_CREDENCIALES', /^The server rejected that username or password\.$/, ''],
  ])(
    'a failure of %s with %s shows its text; the field keeps the password only if the save failed',
    async (cmd, code, shown, field) => {
      answers.set(cmd, fail(code));
      const { s } = state();
      s.url = 'http://x/';
      s.passwordField = 'secreto';
      await s.saveAndTest();
      expect(s.error).toMatch(shown);
      expect([s.passwordField, s.message, s.busy]).toEqual([field, '', false]);
      expect(named('leer_config_webdav')).toHaveLength(0);
    },
  );

  it('keeps the form while an address is typed with a password already stored', async () => {
    answers.set('leer_config_webdav', () => ({ ...plainConfig, url: '' }));
    const { s } = state();
    await s.loadWebdav();
    s.url = 'https://dav.example.com/n/';
    expect(s.view).toBe('formulario');
  });

  it('cancel editing drops the edits and reloads the stored connection', async () => {
    answers.set('leer_config_webdav', () => plainConfig);
    const { s } = state();
    Object.assign(s, { editing: true, url: 'https://otro/', passwordField: 'x', error: 'e' });
    await s.cancelEditing();
    expect([s.editing, s.url, s.passwordField, s.error, s.view]).toEqual([false, plainConfig.url, '', '', 'conectado']);
  });
});

describe('sync now and the switch', () => {
  it('stores the result, reloads the last-sync line and shows the merge', async () => {
    answers.set('sincronizar_webdav', () => ({ ...merged, omitidos_reloj: 1 }));
    const { s, reloads } = state();
    await s.syncNow();
    expect(named('sincronizar_webdav')[0].args).toEqual({ automatico: false });
    const record = JSON.parse(String(named('set_setting')[0].args.value));
    expect([named('set_setting')[0].args.key, record.resumen]).toEqual([
      'sync_ultimo_resumen',
      { ...merged, omitidos_reloj: 1 },
    ]);
    expect(reloads()).toBe(1);
    expect(s.message).toMatch(/^Merged from your other device: 1 task\. 1 device skipped — its clock/);
  });

  it('runs once while a sync is under way', async () => {
    let finish!: (v: unknown) => void;
    answers.set('sincronizar_webdav', () => new Promise((r) => (finish = r)));
    const { s } = state();
    const first = s.syncNow();
    await s.syncNow();
    finish(merged);
    await first;
    expect(named('sincronizar_webdav')).toHaveLength(1);
    expect(s.busy).toBe(false);
  });

  it('switches automatic sync off on a wrong password, and maps other failures', async () => {
    answers.set('sincronizar_webdav', fail('CONTRASEÑA_INCORRECTA'));
    const { s } = state();
    s.active = true;
    await s.syncNow();
    expect(s.active).toBe(false);
    expect(named('activar_webdav').map((c) => c.args)).toEqual([{ activo: false }]);
    expect(s.error).toMatch(/^Turned off automatic sync/);

    answers.set('sincronizar_webdav', fail('WEBDAV_RED'));
    s.active = true;
    await s.syncNow();
    expect([s.active, s.error]).toEqual([true, "Couldn't reach the server. Check the address and your connection."]);
    expect(named('activar_webdav')).toHaveLength(1);

    // By hand, with automatic sync already off, only the mismatch is told.
    answers.set('sincronizar_webdav', fail('CONTRASEÑA_INCORRECTA'));
    s.active = false;
    await s.syncNow();
    expect(s.error).toMatch(/^This device's encryption password doesn't match/);
  });

  it('without a stored password asks for one first and runs once it is created', async () => {
    let password: string | null = null;
    const pending: (() => void)[] = [];
    answers.set('sincronizar_webdav', () => merged);
    const s = new SyncState({
      desktop: true,
      storedPassword: () => password,
      folder: () => null,
      openCreate: (then) => void pending.push(then),
      reloadLastSync: async () => {},
    });
    await s.toggleActive();
    expect([pending.length, s.active, calls]).toEqual([1, false, []]);
    password = 'nueva';
    pending[0]();
    await vi.waitFor(() => expect(s.message).toBe('Merged from your other device: 1 task.'));
    expect(s.active).toBe(true);
    expect(names().slice(0, 2)).toEqual(['activar_webdav', 'sincronizar_webdav']);
  });

  it('switching on stores the switch and syncs at once, even when storing it fails', async () => {
    answers.set('activar_webdav', fail('database is locked'));
    answers.set('sincronizar_webdav', () => merged);
    const { s } = state();
    await s.toggleActive();
    expect(names()).toEqual(['activar_webdav', 'sincronizar_webdav', 'set_setting', 'list_horarios']);
    expect([s.active, s.error]).toEqual([true, '']);
    await s.toggleActive();
    expect(named('activar_webdav').at(-1)?.args).toEqual({ activo: false });
    expect(named('sincronizar_webdav')).toHaveLength(1);
  });
});

describe('disconnect', () => {
  it('forgets the connection of a paired device and returns to the form', async () => {
    let stored: unknown = pairedConfig;
    answers.set('leer_config_webdav', () => stored);
    answers.set(
      'borrar_config_webdav',
      () => void (stored = { url: '', usuario: '', activo: false, tiene_password: false, huella: null }),
    );
    const { s } = state();
    await s.loadWebdav();
    s.confirming = true;
    await s.disconnect();
    expect([s.confirming, s.view, s.pin, s.error]).toEqual([false, 'formulario', null, '']);
  });

  it('shows a failed disconnect in the WebDAV line', async () => {
    answers.set('borrar_config_webdav', fail('WEBDAV_HTTP_403'));
    const { s } = state();
    await s.disconnect();
    expect(s.error).toBe('The server answered with an error (403).');
  });
});

describe('pairing', () => {
  it('applies a trimmed code and shows the paired connection', async () => {
    let stored: unknown = null;
    answers.set('aplicar_codigo_pareo_local', () => void (stored = pairedConfig));
    answers.set('leer_config_webdav', () => stored);
    const { s } = state();
    s.openCode();
    s.code = '  eyJ1cmwiOi  ';
    await s.applyCode();
    expect(named('aplicar_codigo_pareo_local')[0].args).toEqual({ codigo: 'eyJ1cmwiOi' });
    expect([s.mode, s.code, s.view, s.active, s.pin]).toEqual(['ninguno', '', 'conectado', true, 'AB:CD']);
  });

  it.each(['CODIGO_INVALIDO', 'URL_NO_HTTPS', 'Secret Service: locked'])(
    'shows one text for a code answered %s',
    async (code) => {
      answers.set('aplicar_codigo_pareo_local', fail(code));
      const { s } = state();
      s.openCode();
      s.code = 'abc';
      await s.applyCode();
      expect([s.mode, s.code, s.pairingError]).toEqual([
        'codigo',
        'abc',
        "That code doesn't look right — copy it again from the other device.",
      ]);
    },
  );

  it('does not apply a blank code', async () => {
    const { s } = state();
    s.code = '   ';
    await s.applyCode();
    expect(calls).toEqual([]);
  });

  it('opening discovery searches at once; duplicates go, an empty result and a failure are said', async () => {
    const found = { nombre: 'estudio', huella: 'AB:CD', ip: '10.9.8.7', puerto: 8443 };
    answers.set('buscar_servidores_locales', () => [found, { ...found }]);
    const { s } = state();
    await s.openSearch();
    expect([s.view, s.found, s.pairingError]).toEqual(['buscar', [found], '']);

    answers.set('buscar_servidores_locales', () => []);
    await s.search();
    expect(s.found).toEqual([]);
    expect(s.pairingError).toMatch(/^No servers found on your network/);

    answers.set('buscar_servidores_locales', fail('MDNS_SIN_RED'));
    await s.search();
    expect(s.pairingError).toBe('MDNS_SIN_RED');
  });

  it('pairs with a picked server by its typed password, untrimmed', async () => {
    const found = { nombre: 'estudio', huella: 'AB:CD', ip: '10.9.8.7', puerto: 8443 };
    answers.set('buscar_servidores_locales', () => [found]);
    answers.set('aplicar_pareo_descubierto', ({ password }) =>
      password === ' f00d' ? null : Promise.reject('CREDENCIALES'),
    );
    answers.set('leer_config_webdav', () => pairedConfig);
    const { s } = state();
    await s.openSearch();
    s.pick(s.found[0]);
    s.typedPassword = 'wrong';
    await s.pair();
    expect([s.picked, s.pairingError]).toEqual([
      found,
      "That password doesn't match this server — check it on the other device's screen.",
    ]);

    s.typedPassword = ' f00d';
    await s.pair();
    expect(named('aplicar_pareo_descubierto').at(-1)?.args).toEqual({
      ip: '10.9.8.7',
      puerto: 8443,
      huella: 'AB:CD',
      password: ' f00d',
    });
    expect([s.picked, s.found, s.typedPassword, s.mode, s.view]).toEqual([null, [], '', 'ninguno', 'conectado']);
  });
});

describe('this computer as a server', () => {
  it('starts, makes and copies a code, and stopping clears the code, hint and error', async () => {
    answers.set('activar_servidor_local', () => status);
    answers.set('generar_codigo_pareo_local', () => 'Q09ERQ==');
    const { s, copied } = state();
    await s.toggleServer();
    expect(s.server).toEqual(status);
    await s.copyCode();
    expect([s.serverCode, s.copied, copied]).toEqual(['Q09ERQ==', true, ['Q09ERQ==']]);
    s.serverError = 'old';
    s.showPassword = true;
    await s.toggleServer();
    expect(names().at(-1)).toBe('desactivar_servidor_local');
    expect([s.server, s.serverCode, s.copied, s.serverError, s.showPassword]).toEqual([null, '', false, '', false]);
  });

  it('shows the commands’ failures as they are', async () => {
    answers.set('activar_servidor_local', fail('servidor_local: Address already in use'));
    answers.set('generar_codigo_pareo_local', fail('SIN_IP_LOCAL'));
    const { s } = state();
    await s.toggleServer();
    expect([s.server, s.serverError, s.serverBusy]).toEqual([null, 'servidor_local: Address already in use', false]);
    await s.copyCode();
    expect([s.serverError, s.serverCode, s.copied]).toEqual(['SIN_IP_LOCAL', '', false]);
  });

  it('a refused clipboard leaves the code to copy by hand, not said to be copied', async () => {
    answers.set('generar_codigo_pareo_local', () => 'Q09ERQ==');
    const { s } = state({ copy: () => Promise.reject(new Error('denied')) });
    await s.copyCode();
    expect([s.serverCode, s.copied, s.serverError]).toEqual(['Q09ERQ==', false, '']);
  });

  it('starts once while a start is under way', async () => {
    let finish!: (v: unknown) => void;
    answers.set('activar_servidor_local', () => new Promise((r) => (finish = r)));
    const { s } = state();
    const first = s.toggleServer();
    await s.toggleServer();
    finish(status);
    await first;
    expect(named('activar_servidor_local')).toHaveLength(1);
    expect(named('desactivar_servidor_local')).toHaveLength(0);
  });
});
