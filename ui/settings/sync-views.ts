// The sync sections' rules: which method tab opens first, which WebDAV view
// shows, the texts of the connected view, the local server and a manual
// sync, and the list of servers found on the network.

import { countKey } from '$base/texts';
import { temaText, temaTextFmt } from '$story/texts';
import { counted, mergedText, mergedWarns, type ResumenFusion } from './datos';

export type SyncMethod = 'webdav' | 'carpeta' | 'servidor-local';
export type PairingMode = 'ninguno' | 'codigo' | 'buscar';
export type WebdavView = 'conectado' | 'codigo' | 'buscar' | 'formulario';

// A fingerprint cut where a long one may wrap: after each colon of the
// written form ("AB:CD" gives "AB:" and "CD"), and every four characters of a
// run without colons (a peer may send the bare digits).
export function fingerprintPieces(huella: string): string[] {
  return huella.match(/[^:]{1,4}:?|:/g) ?? [];
}

// What `leer_config_webdav` answers.
export interface VistaConfigWebdav {
  url: string;
  usuario: string;
  activo: boolean;
  tiene_password: boolean;
  huella: string | null;
}

// What the local server commands answer while it runs.
export interface EstadoServidorLocal {
  puerto: number;
  huella: string;
  ip: string | null;
  anunciado: boolean;
  password: string;
}

// One server that `buscar_servidores_locales` found.
export interface ServidorDescubierto {
  nombre: string;
  huella: string;
  ip: string;
  puerto: number;
}

// A shared folder opens its own tab, unless a WebDAV connection is set up too.
export function initialMethod(folder: string | null, url: string, hasPassword: boolean): SyncMethod {
  return folder && !(url && hasPassword) ? 'carpeta' : 'webdav';
}

export function webdavView(s: { url: string; hasPassword: boolean; editing: boolean; mode: PairingMode }): WebdavView {
  if (s.url && s.hasPassword && !s.editing) return 'conectado';
  if (s.mode === 'codigo') return 'codigo';
  if (s.mode === 'buscar') return 'buscar';
  return 'formulario';
}

// The host (and a port other than the scheme's own) of an address; the
// address itself when it does not parse.
export function hostOf(url: string): string {
  try {
    return new URL(url).host || url;
  } catch {
    return url;
  }
}

export function connectedText(url: string, pin: string | null): string {
  if (pin !== null) return temaText('webdav_conectado_local');
  return temaTextFmt('webdav_conectado_fmt', { host: hostOf(url) });
}

// The message of a manual sync through the server: the merge, the clock
// warning, and the devices left out for their clocks.
export function syncNowText(resumen: ResumenFusion): string {
  const text = mergedText(resumen);
  if (!counted(resumen.omitidos_reloj)) return text;
  const skipped = Number(resumen.omitidos_reloj);
  return text + ' ' + temaTextFmt(countKey('auto_sync_omitidos', skipped), { n: skipped });
}

// Whether that message is a warning: the merge's own, or devices left out.
export function syncNowWarns(resumen: ResumenFusion): boolean {
  return mergedWarns(resumen) || counted(resumen.omitidos_reloj);
}

export function serverAddressText(status: EstadoServidorLocal): string {
  if (status.ip === null || status.ip === undefined) {
    return temaText('sl_sin_ip');
  }
  return temaTextFmt('sl_direccion_fmt', { ip: status.ip, puerto: status.puerto });
}

// The key of a found server in the list: one server seen on several
// interfaces (or answering twice) is listed once per address it serves on.
export function serverKey(s: ServidorDescubierto): string {
  return `${s.huella}|${s.ip}|${s.puerto}`;
}

// The servers of a search, in the order found, each fingerprint, address and
// port once; entries without a usable fingerprint, address or port are left
// out, since pairing with them could only fail.
export function uniqueServers(found: unknown): ServidorDescubierto[] {
  if (!Array.isArray(found)) return [];
  const seen = new Set<string>();
  const list: ServidorDescubierto[] = [];
  for (const entry of found) {
    if (!entry || typeof entry !== 'object') continue;
    const { nombre, huella, ip, puerto } = entry as Partial<ServidorDescubierto>;
    if (typeof huella !== 'string' || !huella || typeof ip !== 'string' || !ip) continue;
    if (typeof puerto !== 'number' || !Number.isInteger(puerto) || puerto <= 0 || puerto > 65535) continue;
    const server = { nombre: typeof nombre === 'string' && nombre ? nombre : ip, huella, ip, puerto };
    const key = serverKey(server);
    if (seen.has(key)) continue;
    seen.add(key);
    list.push(server);
  }
  return list;
}
