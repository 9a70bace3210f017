import { beforeEach, describe, expect, it } from 'vitest';
import { idiomaPref } from '$base/texts';
import { mergedWarns, type ResumenFusion } from './datos';
import {
  connectedText,
  fingerprintPieces,
  hostOf,
  initialMethod,
  serverAddressText,
  syncNowText,
  syncNowWarns,
  uniqueServers,
  webdavView,
  type EstadoServidorLocal,
} from './sync-views';

beforeEach(() => {
  idiomaPref.pref = 'en';
});

describe('method and view choice', () => {
  it.each([
    [null, '', false, 'webdav'],
    ['/srv/sync', '', false, 'carpeta'],
    ['/srv/sync', 'https://dav.example/n/', false, 'carpeta'],
    ['/srv/sync', 'https://dav.example/n/', true, 'webdav'],
    ['', 'https://dav.example/n/', true, 'webdav'],
  ] as const)('folder %j, url %j, password %j opens %s', (folder, url, hasPassword, method) => {
    expect(initialMethod(folder, url, hasPassword)).toBe(method);
  });

  it.each([
    [{ url: 'https://h/', hasPassword: true, editing: false, mode: 'codigo' }, 'conectado'],
    [{ url: 'https://h/', hasPassword: true, editing: true, mode: 'ninguno' }, 'formulario'],
    [{ url: 'https://h/', hasPassword: true, editing: true, mode: 'buscar' }, 'buscar'],
    [{ url: 'https://h/', hasPassword: false, editing: false, mode: 'ninguno' }, 'formulario'],
    [{ url: '', hasPassword: true, editing: false, mode: 'codigo' }, 'codigo'],
    [{ url: '', hasPassword: false, editing: false, mode: 'buscar' }, 'buscar'],
  ] as const)('%j shows %s', (state, view) => {
    expect(webdavView(state)).toBe(view);
  });
});

describe('texts', () => {
  it.each([
    ['https://dav.example.com/remote.php/dav/', 'dav.example.com'],
    ['https://dav.example.com:443/x/', 'dav.example.com'],
    ['https://10.0.0.5:8443/', '10.0.0.5:8443'],
    ['not an address', 'not an address'],
  ])('host of %s is %s', (url, host) => {
    expect(hostOf(url)).toBe(host);
  });

  it('names the host, or the home computer when a pin is held', () => {
    expect(connectedText('https://dav.example.com:8080/n/', null)).toBe('Connected to dav.example.com:8080.');
    expect(connectedText('https://10.0.0.5:8443/', 'AB:CD')).toBe("Connected to your home computer's local server.");
  });

  it('adds the clock warning and the skipped devices to a manual sync', () => {
    expect(syncNowText({ modo: 'fusionar', tareas: 2, total: 2 })).toBe('Merged from your other device: 2 tasks.');
    const text = syncNowText({ modo: 'fusionar', total: 0, reloj_sospechoso: true, omitidos_reloj: 3 });
    expect(text).toMatch(/^Merged from your other device: no changes\. Heads up: .* 3 devices skipped — their clock/);
  });

  it('says a server sync left files out, in words that fit the server', () => {
    idiomaPref.pref = 'de';
    const text = syncNowText({ modo: 'fusionar', total: 0, ilegibles: 3 });
    expect(text).toContain('3 Synchronisierungsdateien anderer Geräte konnten nicht gelesen werden');
    expect(text).not.toMatch(/Ordner/);
  });

  // The folder's line is the merge's message, the server's adds the devices
  // left out; each warns when its message tells of something gone wrong.
  it.each([
    [{ tareas: 2, total: 2 }, false, false],
    [{ total: 0 }, false, false],
    [{ total: 0, ilegibles: 2 }, true, true],
    [{ tareas: 1, total: 1, ilegibles: 1 }, true, true],
    [{ tareas: 1, total: 1, filas_invalidas: 1 }, true, true],
    [{ total: 0, reloj_sospechoso: true }, true, true],
    [{ total: 0, omitidos_reloj: 3 }, false, true],
    [{ total: 0, ilegibles: 0, filas_invalidas: 0, omitidos_reloj: 0, reloj_sospechoso: false }, false, false],
    // A stored record is outside data: a count that is no number says nothing.
    [{ total: 0, ilegibles: 'x' as unknown as number }, false, false],
  ])('the result %o warns on the folder: %s, through the server: %s', (counts, folder, server) => {
    const resumen: ResumenFusion = { modo: 'fusionar', ...counts };
    expect([mergedWarns(resumen), syncNowWarns(resumen)]).toEqual([folder, server]);
  });

  it('gives the server address, or the missing-address hint', () => {
    const status: EstadoServidorLocal = {
      puerto: 8443,
      huella: 'AA',
      ip: '192.168.1.4',
      anunciado: true,
      password: 'p',
    };
    expect(serverAddressText(status)).toBe('Address: 192.168.1.4:8443');
    expect(serverAddressText({ ...status, ip: null })).toMatch(/^Couldn't detect this computer's network address/);
  });
});

describe('fingerprint pieces', () => {
  it.each([
    ['AB:CD:0F', ['AB:', 'CD:', '0F']],
    ['0123456789abcdef01', ['0123', '4567', '89ab', 'cdef', '01']],
    ['AB::CD:', ['AB:', ':', 'CD:']],
    ['', []],
  ])('%s wraps only between %o', (huella, pieces) => {
    expect(fingerprintPieces(huella)).toEqual(pieces);
    expect(fingerprintPieces(huella).join('')).toBe(huella);
  });
});

describe('found servers', () => {
  const a = { nombre: 'estudio', huella: 'AA:01', ip: '192.168.1.4', puerto: 8443 };

  it('lists each fingerprint, address and port once, in the order found', () => {
    const list = uniqueServers([
      a,
      { ...a, nombre: 'estudio (2)' },
      { ...a, ip: '10.0.0.4' },
      { ...a, puerto: 9443 },
      { ...a, huella: 'BB:02' },
    ]);
    expect(list.map((s) => [s.nombre, s.huella, s.ip, s.puerto])).toEqual([
      ['estudio', 'AA:01', '192.168.1.4', 8443],
      ['estudio', 'AA:01', '10.0.0.4', 8443],
      ['estudio', 'AA:01', '192.168.1.4', 9443],
      ['estudio', 'BB:02', '192.168.1.4', 8443],
    ]);
  });

  it('leaves out entries that could not be paired with, and names a nameless one by its address', () => {
    expect(
      uniqueServers([
        null,
        'x',
        { ...a, huella: '' },
        { ...a, ip: 7 },
        { ...a, puerto: 0 },
        { ...a, puerto: 70000 },
        { ...a, nombre: '' },
      ]),
    ).toEqual([{ ...a, nombre: '192.168.1.4' }]);
    expect(uniqueServers(null)).toEqual([]);
    expect(uniqueServers({ huella: 'AA' })).toEqual([]);
  });
});
