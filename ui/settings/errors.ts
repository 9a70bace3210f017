// Native failures in the user's words. The native side answers fixed
// sentences, upper-case codes or texts of lower layers; the codes below get a
// text of the dictionary, the sentences theirs ($base/native-texts), every
// other failure shows as it came.

import { nativeText, type NativeSentences } from '$base/native-texts';
import { reasonText } from '$base/invoke';
import type { TextKey } from '$base/texts';
import { temaText, temaTextFmt } from '$story/texts';

// Codes of the WebDAV commands, each with its text key.
const WEBDAV_CODES: Readonly<Record<string, TextKey>> = {
  URL_VACIA: 'webdav_err_url_vacia',
  URL_INVALIDA: 'webdav_err_url_invalida',
  URL_NO_HTTPS: 'webdav_err_no_https',
  URL_CON_CREDENCIALES: 'webdav_err_url_credenciales',
  URL_CON_PARAMETROS: 'webdav_err_url_parametros',
  WEBDAV_SIN_CREDENCIALES: 'webdav_err_sin_credenciales',
  WEBDAV_CREDENCIALES: 'webdav_err_credenciales',
  WEBDAV_RED: 'webdav_err_red',
  WEBDAV_REDIRECCION: 'webdav_err_redireccion',
  WEBDAV_RUTA_PADRE: 'webdav_err_ruta_padre',
  WEBDAV_NO_ENCONTRADO: 'webdav_err_no_encontrado',
  WEBDAV_SIN_ESPACIO: 'webdav_err_sin_espacio',
  WEBDAV_RESPUESTA_ENORME: 'webdav_err_respuesta_enorme',
  WEBDAV_RESPUESTA_INVALIDA: 'webdav_err_respuesta_invalida',
  SE_REQUIERE_CONTRASEÑA: 'webdav_err_sin_password_backup',
};

const WEBDAV_HTTP = 'WEBDAV_HTTP_';
export const PASSWORD_REQUIRED = 'SE_REQUIERE_CONTRASEÑA';
export const WRONG_PASSWORD = 'CONTRASEÑA_INCORRECTA';
const BACKUP_WITHOUT_IDENTITY = 'RESPALDO_SIN_IDENTIDAD';
// The export's file read back empty twice.
const EXPORT_CAME_OUT_EMPTY = 'EXPORTACION_VACIA';
// The desktop has no keyring service: no password can be stored or read.
const NO_KEYRING = 'SIN_LLAVERO';
// The keyring answers but stays locked: nothing can be stored or read there.
const KEYRING_LOCKED = 'LLAVERO_BLOQUEADO';
// The keyring answers but has no default keyring to store a password in.
const KEYRING_NO_DEFAULT = 'LLAVERO_SIN_PREDETERMINADO';

// Every code that the checks below compare a failure with, the status prefix
// included. A test holds it against the native side's list of codes, so a
// code compared here must be listed here.
export const RECOGNISED_CODES: readonly string[] = [
  ...new Set([
    ...Object.keys(WEBDAV_CODES),
    WEBDAV_HTTP,
    PASSWORD_REQUIRED,
    WRONG_PASSWORD,
    BACKUP_WITHOUT_IDENTITY,
    EXPORT_CAME_OUT_EMPTY,
    NO_KEYRING,
    KEYRING_LOCKED,
    KEYRING_NO_DEFAULT,
  ]),
];

// Where a failure happened decides how it is worded (a missing or a locked
// keyring, or one without a default keyring, reads the same everywhere, with
// what to do about it):
// - `password`: creating, reading or forgetting the backup password;
// - `webdav`: saving, testing or disconnecting the WebDAV connection;
// - `export`: an export written to the chosen file;
// - `sync_webdav`, `sync_carpeta`: a synchronisation through the WebDAV server
//   or the shared folder (a wrong password also switches automatic sync off,
//   see `isWrongPasswordSync`, which the caller says when it was on);
// - `import`: an import's error line; `import_password`: the password prompt of
//   an import; `restore`: the restore of a local backup;
// - `pareo_codigo`, `pareo_descubierto`: applying a pairing code, pairing with a
//   server found on the network (any failure gets one fixed text).
export type ErrorContext =
  | 'password'
  | 'export'
  | 'webdav'
  | 'sync_webdav'
  | 'sync_carpeta'
  | 'import'
  | 'import_password'
  | 'restore'
  | 'pareo_codigo'
  | 'pareo_descubierto';

// The native side's fixed sentences about backups, the files picked for an
// export or an import, the shared folder and the keyring, which only Ajustes
// shows; the others are $base/native-texts'.
export const AJUSTES_NATIVE_SENTENCES: NativeSentences = {
  'El archivo no es un respaldo válido (JSON).': 'nativo_no_es_json',
  'El respaldo cifrado está incompleto o dañado.': 'nativo_sobre_danado',
  'El archivo no parece un respaldo de Nuvel.': 'nativo_no_es_respaldo',
  'No se pudo cifrar el respaldo.': 'nativo_cifrado_fallo',
  'Modo de importación inválido (fusionar | reemplazar).': 'nativo_modo_invalido',
  'Nombre de respaldo inválido.': 'nativo_respaldo_nombre_invalido',
  'Carpeta inválida (debe ser una ruta absoluta).': 'nativo_carpeta_relativa',
  'Secret Service: valor guardado no es UTF-8 válido.': 'nativo_llavero_valor_no_texto',
  // The shared folder and the sync files, each but the first followed by the
  // lower layer's detail.
  'La ruta elegida para sincronizar no es una carpeta.': 'nativo_sync_no_es_carpeta',
  'No se pudo crear la carpeta compartida': 'nativo_sync_carpeta_no_creada',
  'No se pudo escribir el archivo de sincronización en la carpeta': 'nativo_sync_archivo_no_escrito',
  'No se pudo leer la carpeta compartida': 'nativo_sync_carpeta_no_leida',
  'No se pudieron fusionar los datos de otro dispositivo': 'nativo_sync_no_fusionado',
  // Backups, the local backups and the file the user picked, each followed by
  // the lower layer's detail.
  'No se pudo leer el respaldo local': 'nativo_respaldo_local_no_leido',
  'No se pudo guardar el respaldo previo al reemplazo; no se cambió nada': 'nativo_respaldo_previo_fallo',
  'No se pudo aplicar el respaldo; no se cambió nada': 'nativo_respaldo_no_aplicado',
  'No se pudieron leer tus datos para exportarlos': 'nativo_export_sin_datos',
  'No se pudo leer el archivo elegido': 'nativo_archivo_no_leido',
  'No se pudo escribir el archivo elegido': 'nativo_archivo_no_escrito',
  // Why a picked file was not written, which comes as the detail of the
  // sentence above, followed by the link.
  'Un enlace en una carpeta donde todos pueden escribir solo se sigue si es tuyo o del dueño de la carpeta':
    'nativo_enlace_no_seguido',
};

// What the native side said, when no code of a place words it: one of its
// fixed sentences in the user's language, any other text as it came.
const asItCame = (text: string): string => nativeText(text, AJUSTES_NATIVE_SENTENCES);

function webdavText(text: string): string {
  if (Object.hasOwn(WEBDAV_CODES, text)) return temaText(WEBDAV_CODES[text]);
  if (text.startsWith(WEBDAV_HTTP)) {
    return temaTextFmt('webdav_err_http_fmt', { codigo: text.slice(WEBDAV_HTTP.length) });
  }
  return asItCame(text);
}

function wrongPasswordSyncText(): string {
  return temaText('sync_pw_incorrecta');
}

function importText(text: string): string {
  if (text.includes(BACKUP_WITHOUT_IDENTITY)) {
    return temaText('sync_respaldo_viejo');
  }
  return asItCame(text);
}

function wrongPasswordText(): string {
  return temaText('pw_incorrecta');
}

// The words for a keyring that cannot keep a password, missing, locked or
// without a default keyring; null for any other failure.
export function keyringText(reason: unknown): string | null {
  const text = reasonText(reason);
  if (text === NO_KEYRING) return temaText('llavero_ausente');
  if (text === KEYRING_LOCKED) return temaText('llavero_bloqueado');
  if (text === KEYRING_NO_DEFAULT) return temaText('llavero_sin_predeterminado');
  return null;
}

// The text a screen shows for a failed command; `reason` is what the call
// rejected with.
export function errorText(reason: unknown, context: ErrorContext): string {
  const text = reasonText(reason);
  const keyring = keyringText(text);
  if (keyring !== null) return keyring;
  switch (context) {
    case 'password':
      return asItCame(text);
    case 'export':
      return text === EXPORT_CAME_OUT_EMPTY ? temaText('export_fallo_verificacion') : asItCame(text);
    case 'webdav':
      return webdavText(text);
    case 'sync_webdav':
      return text === WRONG_PASSWORD ? wrongPasswordSyncText() : webdavText(text);
    case 'sync_carpeta':
      return text === WRONG_PASSWORD ? wrongPasswordSyncText() : asItCame(text);
    case 'import':
      return importText(text);
    case 'import_password':
      return text.includes(WRONG_PASSWORD) ? wrongPasswordText() : importText(text);
    case 'restore':
      return text.includes(WRONG_PASSWORD) ? wrongPasswordText() : asItCame(text);
    case 'pareo_codigo':
      return temaText('pareo_err_invalido');
    case 'pareo_descubierto':
      return temaText('pareo_err_password');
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
