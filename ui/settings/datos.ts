// The Datos tab's rules: export file names, the new-password checks, the
// last-sync record, local backup labels and times, and the merge messages.

import type { DialogFilter } from '$base/invoke';
import type { TextKey } from '$base/texts';
import { temaTextFmt, temaText } from '$story/texts';
import { cambiosText, type CambiosCounts } from './words';

// What the merge and restore commands answer.
export interface ResumenFusion extends CambiosCounts {
  modo: string;
  ajustes?: number;
  sesiones?: number;
  total?: number;
  reloj_sospechoso?: boolean;
  omitidos_reloj?: number;
  ilegibles?: number;
  // Rows of the other side that could not be stored and were left out.
  filas_invalidas?: number;
}

// What a restore's message tells of its answer.
export type RestoredCounts = CambiosCounts & Pick<ResumenFusion, 'filas_invalidas'>;

// What `sync_ultimo_resumen` holds.
export interface SyncRecord {
  fecha: string;
  resumen: ResumenFusion;
}

// The two sub-tabs of the backups section: the file backup and the local ones.
export type BackupsSubTab = 'manual' | 'auto';

export interface RespaldoLocal {
  archivo: string;
  fecha_iso: string;
  etiqueta: string;
}

export const SYNC_RECORD_SETTING = 'sync_ultimo_resumen';
export const MIN_PASSWORD_LENGTH = 4;

const pad = (n: number) => String(n).padStart(2, '0');

// "nuvel-backup-YYYYMMDD" in the local date, sealed or plain.
export function exportDialogOptions(sealed: boolean, now: Date): { defaultPath: string; filters: DialogFilter[] } {
  const date = `${now.getFullYear()}${pad(now.getMonth() + 1)}${pad(now.getDate())}`;
  return sealed
    ? {
        defaultPath: `nuvel-backup-${date}.nuvel_bk`,
        filters: [{ name: temaText('respaldo_tipo_archivo'), extensions: ['nuvel_bk'] }],
      }
    : { defaultPath: `nuvel-backup-${date}.json`, filters: [{ name: 'JSON', extensions: ['json'] }] };
}

// Either form of an export, under the one name of this app's backups.
export function importDialogOptions(): { filters: DialogFilter[] } {
  return { filters: [{ name: temaText('respaldo_tipo_archivo'), extensions: ['json', 'nuvel_bk'] }] };
}

// The dialog error for a password being created, or '' when it may be stored.
// Lengths count UTF-16 units, as the page's strings do; nothing is trimmed.
export function newPasswordError(password: string, repeated: string): string {
  if (password.length < MIN_PASSWORD_LENGTH) return temaText('pw_muy_corta');
  if (password !== repeated) return temaText('pw_no_coincide');
  return '';
}

export function syncRecord(resumen: ResumenFusion, now: Date): SyncRecord {
  return { fecha: now.toISOString(), resumen };
}

// A stored record, or null for no value or one that does not read as a record.
export function parseSyncRecord(value: string | null | undefined): SyncRecord | null {
  if (!value) return null;
  try {
    const parsed: unknown = JSON.parse(value);
    if (!parsed || typeof parsed !== 'object') return null;
    const { fecha, resumen } = parsed as Partial<SyncRecord>;
    if (typeof fecha !== 'string' || !resumen || typeof resumen !== 'object') return null;
    return { fecha, resumen };
  } catch {
    return null;
  }
}

export function dateTimeText(date: Date, locale?: string): string {
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString(locale, { dateStyle: 'medium', timeStyle: 'short' });
}

// What the last-sync line tells beside the changes, in the order of the
// result's message: the other devices' sync files that could not be read and
// the rows left out, so that "no changes" does not hide them here either.
const LEFT_OUT_UNITS = [
  ['ilegibles', 'sync_u_ilegible', 'sync_u_ilegibles'],
  ['filas_invalidas', 'sync_u_fila_invalida', 'sync_u_filas_invalidas'],
] as const;

// "Last sync: <when> — <changes>", and what was left out.
export function lastSyncText(record: SyncRecord, locale?: string): string {
  let cambios = cambiosText(record.resumen);
  for (const [field, oneKey, manyKey] of LEFT_OUT_UNITS) {
    const count = Number(record.resumen[field] ?? 0);
    if (count > 0) cambios += `, ${count} ${temaText(count === 1 ? oneKey : manyKey)}`;
  }
  return temaTextFmt('sync_ultimo_fmt', { fecha: dateTimeText(new Date(record.fecha), locale), cambios });
}

// Backup names carry UTC without a zone designator; read as UTC, shown local.
export function backupTime(fechaIso: string): Date {
  return new Date(/[zZ]|[+-]\d\d:?\d\d$/.test(fechaIso) ? fechaIso : fechaIso + 'Z');
}

export function backupLabelText(etiqueta: string): string {
  if (etiqueta === 'diario') return temaText('respaldo_etiqueta_diario');
  if (etiqueta === 'pre-fusion') return temaText('respaldo_etiqueta_prefusion');
  return etiqueta;
}

// A count of an answer says something when it is a number above 0.
export const counted = (count: number | undefined): boolean => Number(count ?? 0) > 0;

// " " and the sentence for a count above 0, in its singular or plural form;
// nothing for none.
function countText(count: number | undefined, singularKey: TextKey, pluralKey: TextKey): string {
  if (!counted(count)) return '';
  const n = Number(count);
  return ' ' + temaTextFmt(n === 1 ? singularKey : pluralKey, { n });
}

// Whether rows were left out, which a merge's and a restore's message tell of.
const leftOut = (resumen: RestoredCounts): boolean => counted(resumen.filas_invalidas);

// The rows left out, when there were any.
function leftOutText(resumen: RestoredCounts): string {
  return countText(resumen.filas_invalidas, 'sync_filas_invalidas_singular', 'sync_filas_invalidas_plural');
}

// Whether the other side's dates looked far in the future.
const clockWarned = (resumen: ResumenFusion): boolean => resumen.reloj_sospechoso === true;

// "Merged from your other device: …", with the clock warning when the other
// side's dates looked far in the future, the other devices' sync files that
// were left out, so that "no changes" does not hide them, and the rows left
// out because they could not be stored.
export function mergedText(resumen: ResumenFusion): string {
  let text = temaTextFmt('sync_fusionado_fmt', { cambios: cambiosText(resumen) });
  if (clockWarned(resumen)) text += ' ' + temaText('sync_reloj_sospechoso');
  text += countText(resumen.ilegibles, 'sync_ilegibles_singular', 'sync_ilegibles_plural');
  return text + leftOutText(resumen);
}

// Whether that message says that something went wrong on the way (the
// clock warning, sync files that could not be read, rows left out): such a
// result is drawn as a warning, not as a plain success.
export function mergedWarns(resumen: ResumenFusion): boolean {
  return clockWarned(resumen) || counted(resumen.ilegibles) || leftOut(resumen);
}

// "Restored: …", and the rows left out. The page reloads after a restore;
// the message told until then says so at its end, after what came through.
export function restoredText(resumen: RestoredCounts, reloading = false): string {
  const text = temaTextFmt('restaurado_fmt', { summary: cambiosText(resumen) }) + leftOutText(resumen);
  return reloading ? text + ' ' + temaText('datos_recargando') : text;
}

// Whether that message is a warning: it tells of rows left out.
export const restoredWarns = leftOut;
