import { readFileSync } from 'node:fs';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { idiomaPref } from '$base/texts';
import { nativeSentenceKeys } from '$base/native-texts';
import {
  AJUSTES_NATIVE_SENTENCES,
  RECOGNISED_CODES,
  errorText,
  keyringText,
  isWrongPassword,
  isWrongPasswordSync,
  needsPassword,
  type ErrorContext,
} from './errors';

beforeEach(() => {
  idiomaPref.pref = 'en';
});

describe('WebDAV failures', () => {
  it.each([
    ['URL_VACIA', "Enter your server's WebDAV address."],
    [
      'URL_NO_HTTPS',
      'The address must start with https:// — Nuvel will not send your password over an unencrypted connection.',
    ],
    ['URL_CON_PARAMETROS', 'The address can\'t contain "?" or "#" — use just the folder address.'],
    ['WEBDAV_CREDENCIALES', 'The server rejected that username or password.'],
    ['WEBDAV_RESPUESTA_ENORME', 'The server sent back far more data than a backup should be — nothing was applied.'],
    [
      'SE_REQUIERE_CONTRASEÑA',
      'Set a backup password first — everything is encrypted on this device before it leaves it.',
    ],
    ['WEBDAV_HTTP_507', 'The server answered with an error (507).'],
    ['WEBDAV_HTTP_', 'The server answered with an error ().'],
    ['WEBDAV_HUELLA_INVALIDA', 'WEBDAV_HUELLA_INVALIDA'],
    ['webdav_red', 'webdav_red'],
    [' WEBDAV_RED', ' WEBDAV_RED'],
    ['error sending request for url (https://x/)', 'error sending request for url (https://x/)'],
    ['toString', 'toString'],
  ])('%s shows "%s"', (code, shown) => {
    expect(errorText(code, 'webdav')).toBe(shown);
  });

  it('words the codes in the user language', () => {
    idiomaPref.pref = 'es';
    expect(errorText('WEBDAV_RED', 'webdav')).toBe('No se pudo llegar al servidor. Revisa la dirección y tu conexión.');
    expect(errorText('WEBDAV_HTTP_403', 'webdav')).toBe('El servidor respondió con un error (403).');
  });

  it('takes the text out of whatever the call rejected with', () => {
    expect(errorText(new Error('WEBDAV_SIN_ESPACIO'), 'webdav')).toBe('The server has no space left.');
  });
});

describe('failures by where they happened', () => {
  // Whether automatic sync was on, and so was turned off, is for the caller to say.
  const mismatch = "This device's encryption password doesn't match";
  it.each([
    ['sync_webdav', 'CONTRASEÑA_INCORRECTA', mismatch],
    ['sync_webdav', 'WEBDAV_RED', "Couldn't reach the server."],
    ['sync_carpeta', 'CONTRASEÑA_INCORRECTA', mismatch],
    ['sync_carpeta', 'WEBDAV_RED', 'WEBDAV_RED'],
    ['sync_carpeta', 'no se pudo leer la carpeta', 'no se pudo leer la carpeta'],
    ['export', 'EXPORTACION_VACIA', 'The export looked successful but the saved file came out empty.'],
    ['export', 'could not write /x: Permission denied', 'could not write /x: Permission denied'],
    [
      'export',
      'No se pudo escribir el archivo elegido: File too large',
      "The chosen file couldn't be written: File too large",
    ],
    [
      'import',
      'No se pudo leer el archivo elegido: Permission denied',
      "The chosen file couldn't be read: Permission denied",
    ],
    [
      'restore',
      'No se pudo leer el respaldo local: Is a directory',
      "The local backup couldn't be read: Is a directory",
    ],
    ['import', 'RESPALDO_SIN_IDENTIDAD', "This backup was made by an older version and can't be merged"],
    ['import', 'CONTRASEÑA_INCORRECTA', 'CONTRASEÑA_INCORRECTA'],
    ['import_password', 'error: CONTRASEÑA_INCORRECTA', 'Wrong password. Try again.'],
    ['import_password', 'RESPALDO_SIN_IDENTIDAD', 'This backup was made by an older version'],
    ['restore', 'CONTRASEÑA_INCORRECTA', 'Wrong password. Try again.'],
    ['restore', 'RESPALDO_SIN_IDENTIDAD', 'RESPALDO_SIN_IDENTIDAD'],
    ['pareo_codigo', 'URL_NO_HTTPS', "That code doesn't look right — copy it again from the other device."],
    ['pareo_descubierto', 'WEBDAV_CREDENCIALES', "That password doesn't match this server"],
  ] as const)('%s: %s shows "%s…"', (context, code, shown) => {
    expect(errorText(code, context).startsWith(shown)).toBe(true);
  });

  // An export to /tmp/report.json, a link that another user planted there: what
  // failed, why, and which link, all but the link in the user's language.
  it.each([
    [
      'en',
      "The chosen file couldn't be written: A link in a folder that everyone can write to is only followed if it's " +
        "yours or the folder owner's: /tmp/report.json",
    ],
    [
      'es',
      'No se pudo escribir el archivo elegido: Un enlace en una carpeta donde todos pueden escribir solo se sigue si ' +
        'es tuyo o del dueño de la carpeta: /tmp/report.json',
    ],
    [
      'de',
      'Die gewählte Datei konnte nicht geschrieben werden: Einem Link in einem Ordner, in den alle schreiben dürfen, ' +
        'wird nur gefolgt, wenn er dir oder dem Besitzer des Ordners gehört: /tmp/report.json',
    ],
    [
      'ja',
      '選んだファイルに書き込めませんでした: 誰でも書き込めるフォルダー内のリンクは、あなたかフォルダーの所有者の' +
        'ものである場合にだけたどります: /tmp/report.json',
    ],
  ])('words an export refused for a link of another user, in %s', (lang, shown) => {
    idiomaPref.pref = lang;
    const answered =
      'No se pudo escribir el archivo elegido: Un enlace en una carpeta donde todos pueden escribir solo se sigue ' +
      'si es tuyo o del dueño de la carpeta: /tmp/report.json';
    expect(errorText(answered, 'export')).toBe(shown);
  });

  it('tells the screens which failures change their state', () => {
    expect(needsPassword('import: SE_REQUIERE_CONTRASEÑA')).toBe(true);
    expect(needsPassword('CONTRASEÑA_INCORRECTA')).toBe(false);
    expect(isWrongPassword('x CONTRASEÑA_INCORRECTA')).toBe(true);
    expect(isWrongPasswordSync('CONTRASEÑA_INCORRECTA')).toBe(true);
    expect(isWrongPasswordSync('x CONTRASEÑA_INCORRECTA')).toBe(false);
  });

  // A write past the file-size limit: the export's, a restore's in the database, one alone.
  it.each([
    [
      'export',
      'es',
      'No se pudo escribir el archivo elegido: File too large',
      'No se pudo escribir el archivo elegido: Archivo demasiado grande',
    ],
    [
      'export',
      'ja',
      'No se pudo escribir el archivo elegido: File too large',
      '選んだファイルに書き込めませんでした: ファイルが大きすぎます',
    ],
    ['import', 'fr', 'File too large', 'Rien n’a été enregistré'],
    [
      'restore',
      'pt',
      'No se pudo aplicar el respaldo; no se cambió nada: File too large',
      'Não foi possível aplicar o backup',
    ],
  ] as const)('%s in %s: a file too large in the user language', (context, lang, answered, shown) => {
    idiomaPref.pref = lang;
    const text = errorText(answered, context);
    expect(text.startsWith(shown)).toBe(true);
    expect(text).not.toMatch(/File too large/);
  });
});

describe('no keyring service', () => {
  const contexts: ErrorContext[] = [
    'password',
    'export',
    'webdav',
    'sync_webdav',
    'sync_carpeta',
    'import',
    'import_password',
    'restore',
    'pareo_codigo',
    'pareo_descubierto',
  ];

  it('reads the same wherever a password was needed, in the user language, with what to do', () => {
    for (const lang of ['en', 'de', 'ja'] as const) {
      idiomaPref.pref = lang;
      const shown = new Set(contexts.map((place) => errorText(new Error('SIN_LLAVERO'), place)));
      expect(shown.size).toBe(1);
      expect([...shown][0]).toMatch(/GNOME Keyring/);
      expect([...shown][0]).not.toMatch(/SIN_LLAVERO/);
    }
    idiomaPref.pref = 'es';
    expect(errorText('SIN_LLAVERO', 'password')).toMatch(/^Este escritorio no tiene un servicio de llavero/);
  });

  it('is told only by the exact code', () => {
    expect(keyringText('SIN_LLAVERO')).toMatch(/GNOME Keyring/);
    expect(keyringText(new Error('SIN_LLAVERO'))).toMatch(/GNOME Keyring/);
    expect(keyringText('Could not connect: No such file or directory')).toBeNull();
    expect(errorText('Could not connect: No such file or directory', 'password')).toBe(
      'Could not connect: No such file or directory',
    );
  });

  // A keyring that answers but cannot keep a password: locked, or without a
  // default keyring to keep it in.
  it.each([
    ['LLAVERO_BLOQUEADO', /^Your desktop's keyring is locked/, /Unlock it/],
    ['LLAVERO_SIN_PREDETERMINADO', /has no default keyring/, /create a keyring and set it as the default/],
  ])('%s reads alike wherever a password was needed, with what to do', (code, what, todo) => {
    const words = new Set<string>();
    for (const lang of ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'] as const) {
      idiomaPref.pref = lang;
      const shown = new Set(contexts.map((place) => errorText(code, place)));
      expect(shown.size).toBe(1);
      const text = [...shown][0];
      expect(text).not.toMatch(/LLAVERO_|GNOME Keyring/);
      expect(text).toBe(keyringText(new Error(code)));
      words.add(text);
    }
    // Each language in words of its own.
    expect(words.size).toBe(7);
    idiomaPref.pref = 'en';
    expect(keyringText(code)).toMatch(what);
    expect(keyringText(code)).toMatch(todo);
  });

  it("words the native side's fixed sentences where no code of the place does", () => {
    idiomaPref.pref = 'fr';
    expect(errorText('El archivo no es un respaldo válido (JSON).', 'import')).toMatch(/^Ce fichier n’est pas/);
    expect(errorText('Carpeta inválida (debe ser una ruta absoluta).', 'sync_carpeta')).toMatch(/chemin complet/);
    expect(errorText('Nombre de respaldo inválido.', 'restore')).toBe('Le nom de cette sauvegarde n’est pas valide.');
  });

  // A path that is a file, and a sync file that cannot be written: what failed,
  // in the user's language, and the system's own words at most after it.
  it.each([
    [
      'de',
      'La ruta elegida para sincronizar no es una carpeta.',
      'Der für die Synchronisierung gewählte Pfad ist kein Ordner.',
    ],
    ['ja', 'La ruta elegida para sincronizar no es una carpeta.', '同期用に選んだパスはフォルダーではありません。'],
    [
      'de',
      'No se pudo escribir el archivo de sincronización en la carpeta: Is a directory',
      'Die Synchronisierungsdatei konnte in diesem Ordner nicht geschrieben werden: Is a directory',
    ],
    [
      'en',
      'No se pudo crear la carpeta compartida: No such file or directory',
      "The shared folder couldn't be created: No such file or directory",
    ],
    [
      'de',
      'No se pudo escribir el archivo de sincronización en la carpeta: File too large',
      'Die Synchronisierungsdatei konnte in diesem Ordner nicht geschrieben werden: Datei zu groß',
    ],
  ])('words a folder sync that could not use its folder, in %s', (lang, answered, shown) => {
    idiomaPref.pref = lang;
    expect(errorText(answered, 'sync_carpeta')).toBe(shown);
  });
});

describe('codes shared with the native side', () => {
  // The native side's one list of codes: every string literal of this header.
  const header = readFileSync(new URL('../../src/core/include/core/error_codes.h', import.meta.url), 'utf8');
  const nativeCodes = [...header.replace(/\/\/.*$/gm, '').matchAll(/"([^"]*)"/g)].map((m) => m[1]);

  // Native codes that no screen words: they show as they came. (The pairing
  // screens word every failure of theirs with one fixed text.)
  const SHOWN_AS_THEY_COME = [
    'WEBDAV_CLIENTE',
    'WEBDAV_HUELLA_INVALIDA',
    'WEBDAV_NOMBRE_INVALIDO',
    'SERVIDOR_INACTIVO',
    'SIN_IP_LOCAL',
    'CODIGO_INVALIDO',
  ];

  // Whether a place words codes one by one; a new place must say.
  const WORDS_CODES: Record<ErrorContext, boolean> = {
    password: true,
    export: true,
    webdav: true,
    sync_webdav: true,
    sync_carpeta: true,
    import: true,
    import_password: true,
    restore: true,
    pareo_codigo: false,
    pareo_descubierto: false,
  };
  const places = (Object.keys(WORDS_CODES) as ErrorContext[]).filter((place) => WORDS_CODES[place]);

  it('reads a list of upper-case codes', () => {
    for (const code of nativeCodes) expect(code).toMatch(/^[A-ZÑ]+(_[A-ZÑ]+)*_?$/);
  });

  it('recognises only codes that the native side has', () => {
    expect(RECOGNISED_CODES.filter((code) => !nativeCodes.includes(code))).toEqual([]);
    expect(SHOWN_AS_THEY_COME.filter((code) => !nativeCodes.includes(code))).toEqual([]);
  });

  it('words every native code, or shows it as it came on purpose', () => {
    expect(
      nativeCodes.filter((code) => !RECOGNISED_CODES.includes(code) && !SHOWN_AS_THEY_COME.includes(code)),
    ).toEqual([]);
    expect(SHOWN_AS_THEY_COME.filter((code) => RECOGNISED_CODES.includes(code))).toEqual([]);
  });

  it.each(nativeCodes)('%s is handled as the list of recognised codes says', (code) => {
    const failure = code.endsWith('_') ? code + '500' : code;
    const handled =
      places.some((place) => errorText(failure, place) !== failure) ||
      needsPassword(failure) ||
      isWrongPassword(failure);
    expect(handled).toBe(RECOGNISED_CODES.includes(code));
  });
});

describe('sentences shared with the native side', () => {
  // The native side's one list of sentences: every string literal of this header.
  const header = readFileSync(new URL('../../src/core/include/core/sentences.h', import.meta.url), 'utf8');
  const native = [...header.replace(/\/\/.*$/gm, '').matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  const everywhere = nativeSentenceKeys();
  const ajustes = nativeSentenceKeys(AJUSTES_NATIVE_SENTENCES);

  it('each have a text of the interface, and the interface knows no other', () => {
    expect(native.length).toBeGreaterThan(20);
    expect([...everywhere, ...ajustes].map(([sentence]) => sentence).sort()).toEqual([...native].sort());
  });

  it.each(['en', 'pt', 'fr', 'de', 'ja', 'ko'])('show in %s where Ajustes words a failure', (lang) => {
    idiomaPref.pref = lang;
    for (const [sentence] of [...everywhere, ...ajustes]) {
      const shown = errorText(sentence, 'import');
      expect(shown, sentence).not.toBe(sentence);
      expect(shown, sentence).not.toMatch(/^nativo_/);
      // A lower layer's detail after the sentence stays as it came.
      const detail = 'Input/output error';
      expect(errorText(`${sentence}: ${detail}`, 'import'), sentence).toBe(
        `${shown.replace(/[.。]$/u, '')}: ${detail}`,
      );
    }
  });
});
