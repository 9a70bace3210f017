// Native failures in the user's words. The native side answers Spanish
// sentences, upper-case codes or texts of lower layers; the codes below get a
// text of the dictionary, every other failure shows as it came.

import { errorText as reasonText } from '$base/invoke';
import { temaText, temaTextFmt } from '$story/texts';

// Codes of the WebDAV commands, each with its key and English text.
const WEBDAV_CODES: Readonly<Record<string, readonly [key: string, english: string]>> = {
  URL_VACIA: ['webdav_err_url_vacia', "Enter your server's WebDAV address."],
  URL_INVALIDA: ['webdav_err_url_invalida', "That doesn't look like a valid address."],
  URL_NO_HTTPS: [
    'webdav_err_no_https',
    'The address must start with https:// — Nuvel will not send your password over an unencrypted connection.'
  ],
  URL_CON_CREDENCIALES: [
    'webdav_err_url_credenciales',
    "Don't put your username or password inside the address — type them in the fields below."
  ],
  URL_CON_PARAMETROS: [
    'webdav_err_url_parametros',
    'The address can\'t contain "?" or "#" — use just the folder address.'
  ],
  WEBDAV_SIN_CREDENCIALES: ['webdav_err_sin_credenciales', 'Enter a username and a password.'],
  WEBDAV_CREDENCIALES: ['webdav_err_credenciales', 'The server rejected that username or password.'],
  WEBDAV_RED: ['webdav_err_red', "Couldn't reach the server. Check the address and your connection."],
  WEBDAV_REDIRECCION: [
    'webdav_err_redireccion',
    'The server redirected the request. Nuvel never follows redirects while carrying your password — use the final address directly.'
  ],
  WEBDAV_RUTA_PADRE: [
    'webdav_err_ruta_padre',
    "The folder above the one you chose doesn't exist on the server. Create it there first."
  ],
  WEBDAV_NO_ENCONTRADO: ['webdav_err_no_encontrado', "The server says that folder doesn't exist."],
  WEBDAV_SIN_ESPACIO: ['webdav_err_sin_espacio', 'The server has no space left.'],
  WEBDAV_RESPUESTA_ENORME: [
    'webdav_err_respuesta_enorme',
    'The server sent back far more data than a backup should be — nothing was applied.'
  ],
  WEBDAV_RESPUESTA_INVALIDA: ['webdav_err_respuesta_invalida', "The server sent back something Nuvel couldn't read."],
  SE_REQUIERE_CONTRASEÑA: [
    'webdav_err_sin_password_backup',
    'Set a backup password first — everything is encrypted on this device before it leaves it.'
  ]
};

const WEBDAV_HTTP = 'WEBDAV_HTTP_';
export const PASSWORD_REQUIRED = 'SE_REQUIERE_CONTRASEÑA';
export const WRONG_PASSWORD = 'CONTRASEÑA_INCORRECTA';
const BACKUP_WITHOUT_IDENTITY = 'RESPALDO_SIN_IDENTIDAD';

// Every code that the checks below compare a failure with, the status prefix
// included. A test holds it against the native side's list of codes, so a
// code compared here must be listed here.
export const RECOGNISED_CODES: readonly string[] = [
  ...new Set([...Object.keys(WEBDAV_CODES), WEBDAV_HTTP, PASSWORD_REQUIRED, WRONG_PASSWORD, BACKUP_WITHOUT_IDENTITY])
];

// Where a failure happened decides how it is worded:
// - `webdav`: saving, testing or disconnecting the WebDAV connection;
// - `sync_webdav`, `sync_carpeta`: a synchronisation through the WebDAV server
//   or the shared folder (a wrong password also switches automatic sync off:
//   see `isWrongPasswordSync`);
// - `import`: an import's error line; `import_password`: the password prompt of
//   an import; `restore`: the restore of a local backup;
// - `pareo_codigo`, `pareo_descubierto`: applying a pairing code, pairing with a
//   server found on the network (any failure gets one fixed text).
export type ErrorContext =
  | 'webdav'
  | 'sync_webdav'
  | 'sync_carpeta'
  | 'import'
  | 'import_password'
  | 'restore'
  | 'pareo_codigo'
  | 'pareo_descubierto';

function webdavText(text: string): string {
  if (Object.hasOwn(WEBDAV_CODES, text)) {
    const [key, english] = WEBDAV_CODES[text];
    return temaText(key, english);
  }
  if (text.startsWith(WEBDAV_HTTP)) {
    return temaTextFmt('webdav_err_http_fmt', 'The server answered with an error ({codigo}).', {
      codigo: text.slice(WEBDAV_HTTP.length)
    });
  }
  return text;
}

function wrongPasswordSyncText(): string {
  return temaText(
    'sync_pw_incorrecta_apagado',
    "Turned off automatic sync: this device's encryption password doesn't match what the other device used to encrypt its data. Set the same password on both devices, then turn it back on."
  );
}

function importText(text: string): string {
  if (text.includes(BACKUP_WITHOUT_IDENTITY)) {
    return temaText(
      'sync_respaldo_viejo',
      "This backup was made by an older version and can't be merged — only restored with “Replace everything”."
    );
  }
  return text;
}

function wrongPasswordText(): string {
  return temaText('pw_incorrecta', 'Wrong password. Try again.');
}

// The text a screen shows for a failed command; `reason` is what the call
// rejected with.
export function errorText(reason: unknown, context: ErrorContext): string {
  const text = reasonText(reason);
  switch (context) {
    case 'webdav':
      return webdavText(text);
    case 'sync_webdav':
      return text === WRONG_PASSWORD ? wrongPasswordSyncText() : webdavText(text);
    case 'sync_carpeta':
      return text === WRONG_PASSWORD ? wrongPasswordSyncText() : text;
    case 'import':
      return importText(text);
    case 'import_password':
      return text.includes(WRONG_PASSWORD) ? wrongPasswordText() : importText(text);
    case 'restore':
      return text.includes(WRONG_PASSWORD) ? wrongPasswordText() : text;
    case 'pareo_codigo':
      return temaText('pareo_err_invalido', "That code doesn't look right — copy it again from the other device.");
    case 'pareo_descubierto':
      return temaText(
        'pareo_err_password',
        "That password doesn't match this server — check it on the other device's screen."
      );
  }
}

// An import or restore that needs a password opens the password prompt.
export function needsPassword(reason: unknown): boolean {
  return reasonText(reason).includes(PASSWORD_REQUIRED);
}

// A password prompt keeps its file (or entry) and shows `pw_incorrecta`.
export function isWrongPassword(reason: unknown): boolean {
  return reasonText(reason).includes(WRONG_PASSWORD);
}

// A synchronisation failing this way switches its automatic sync off.
export function isWrongPasswordSync(reason: unknown): boolean {
  return reasonText(reason) === WRONG_PASSWORD;
}
