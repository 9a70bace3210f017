// The Datos tab's state for one visit of Ajustes: the backup password, export
// and import, the local backups, the shared folder and the resets. Failures
// go to Ajustes' error line unless a dialog or the folder panel shows them.
// Each long operation marks itself busy, and its button is disabled until it
// ends, so a second press never starts it twice.

import { bumpNotifTick, bumpTick } from '$base/ui-state.svelte';
import { invoke, openDialog, reasonText, saveDialog } from '$base/invoke';
import { getSetting, setSetting } from '$base/settings';
import { temaText } from '$story/texts';
import { errorText, isWrongPassword, isWrongPasswordSync, keyringText, needsPassword } from './errors';
import { SYNC_AUTO_SETTING, SYNC_FOLDER_SETTING } from './auto-sync';
import {
  SYNC_RECORD_SETTING,
  exportDialogOptions,
  importDialogOptions,
  mergedText,
  mergedWarns,
  newPasswordError,
  parseSyncRecord,
  restoredText,
  restoredWarns,
  syncRecord,
  type BackupsSubTab,
  type RespaldoLocal,
  type RestoredCounts,
  type ResumenFusion,
  type SyncRecord,
} from './datos';
import { recordSyncResult } from './sync-result';
import { carryAcrossReload, type ReloadCarry, type SessionStore } from './after-reload';

export type PasswordDialog = 'none' | 'crear' | 'pedir';
export type Busy = '' | 'export' | 'import' | 'restore' | 'reset';

const RELOAD_DELAY_MS = 900;

const keyringFailureOf = (e: unknown): string | null => (keyringText(e) === null ? null : reasonText(e));

export interface DatosHost {
  onError: (e: unknown) => void;
  reloadHorarios: () => Promise<void>;
  // Replaced in tests of the screen that must not leave the page.
  reloadPage?: () => void;
  // Whether the person is still on this tab, whom a reload brings back to it.
  shown?: () => boolean;
  // Where that is kept across the reload: the page's session storage, or
  // none (tests of the state alone).
  session?: SessionStore | null;
}

export class DatosState {
  storedPassword: string | null = $state(null);
  // What the keyring answered when it could keep no password (there is none,
  // or it is locked): the password section says so and what to do.
  keyringFailure: string | null = $state(null);
  protect = $state(false);
  dialog: PasswordDialog = $state('none');
  typed = $state('');
  repeated = $state('');
  dialogError = $state('');
  private pending: (() => void) | null = null;

  // The path of the file chosen for import, once it has proved to be a backup.
  importFile: string | null = $state(null);
  importMode: 'fusionar' | 'reemplazar' = $state('fusionar');
  // The line under the backup buttons: its message, whether it tells of
  // something left out, which is shown as a warning, and whether it is a
  // restore's result told again after the page's reload, which goes as the
  // person moves on. It is set only through `tell`, so that no message keeps
  // the style of the one before.
  private backupLine = $state({ text: '', warns: false, carried: false });
  get backupMessage(): string {
    return this.backupLine.text;
  }
  get backupWarns(): boolean {
    return this.backupLine.warns;
  }
  get backupCarried(): boolean {
    return this.backupLine.carried;
  }
  private tell(text: string, warns = false, carried = false): void {
    this.backupLine = { text, warns, carried };
  }
  // Whether the loads at mount, the sync sections' too, have all answered:
  // what stands above the backup line has its height by then.
  loaded = $state(false);
  private ownLoads: Promise<unknown> = Promise.resolve();
  lastSync: SyncRecord | null = $state(null);

  subTab: BackupsSubTab = $state('manual');
  backups: RespaldoLocal[] = $state([]);
  showAllBackups = $state(false);
  confirmBackup: string | null = $state(null);
  passwordBackup: string | null = $state(null);
  restorePassword = $state('');
  restoreError = $state('');

  folder: string | null = $state(null);
  autoFolder = $state(false);
  folderRunning = $state(false);
  folderMessage = $state('');
  // The folder message tells of a failure: it is shown as an error.
  folderFailed = $state(false);
  // The folder message tells of a sync that left something out: it is shown as a warning.
  folderWarns = $state(false);

  resetConfirm: 'none' | 'progreso' | 'historia' = $state('none');
  busy: Busy = $state('');

  constructor(private readonly host: DatosHost) {}

  private fail = (e: unknown): void => this.host.onError(e);

  // The whole interface starts afresh from the database. A person still on
  // this tab comes back to it, and to a restore's result.
  private reloadSoon(restaurado?: RestoredCounts): void {
    setTimeout(() => {
      if (this.host.shown?.() ?? true) {
        carryAcrossReload(this.host.session ?? null, { subTab: this.subTab, restaurado });
      }
      (this.host.reloadPage ?? (() => location.reload()))();
    }, RELOAD_DELAY_MS);
  }

  // What the reload before this visit carried: the sub-tab, and a restore's
  // result, told now without the reload's note.
  resume(carry: ReloadCarry): void {
    this.subTab = carry.subTab;
    const r = carry.restaurado;
    if (r) this.tell(restoredText(r), restoredWarns(r), true);
  }

  // The person moves on from the tab: a result told again after the reload goes.
  dropCarried(): void {
    if (this.backupLine.carried) this.tell('');
  }

  // The four loads at mount, each on its own; a failure counts as none. The
  // answer is the shared folder's load, which the sync tabs wait for.
  load(): Promise<void> {
    const password = invoke<string | null>('leer_password_backup').then(
      (p) => {
        this.storedPassword = p ? p : null;
        this.protect = this.storedPassword !== null;
      },
      (e) => {
        this.storedPassword = null;
        this.keyringFailure = keyringFailureOf(e);
      },
    );
    const lastSync = this.loadLastSync();
    const folderLoaded = Promise.all([getSetting(SYNC_FOLDER_SETTING), getSetting(SYNC_AUTO_SETTING)]).then(
      ([folder, auto]) => {
        this.folder = folder ? folder : null;
        this.autoFolder = auto === '1';
      },
      () => {
        this.folder = null;
        this.autoFolder = false;
      },
    );
    this.ownLoads = Promise.allSettled([password, lastSync, folderLoaded, this.loadBackups()]);
    return folderLoaded;
  }

  // Once the sync sections' loads have answered too, the tab is loaded.
  async settle(sectionsLoaded: Promise<unknown>): Promise<void> {
    await Promise.allSettled([this.ownLoads, sectionsLoaded]);
    this.loaded = true;
  }

  loadLastSync(): Promise<void> {
    return getSetting(SYNC_RECORD_SETTING).then(
      (v) => void (this.lastSync = parseSyncRecord(v)),
      () => {},
    );
  }

  loadBackups(): Promise<unknown> {
    return invoke<RespaldoLocal[]>('listar_respaldos_locales').then(
      (list) => (this.backups = Array.isArray(list) ? list : []),
      () => (this.backups = []),
    );
  }

  // ---- The backup password ----

  // Any flow that needs the stored password and finds none comes here, and
  // runs again once a password is created.
  openCreate(then: (() => void) | null): void {
    this.typed = '';
    this.repeated = '';
    this.dialogError = '';
    if (this.dialog === 'pedir') this.importFile = null;
    this.pending = then;
    this.dialog = 'crear';
  }

  async confirmCreate(): Promise<void> {
    const password = this.typed;
    const problem = newPasswordError(password, this.repeated);
    if (problem) {
      this.dialogError = problem;
      return;
    }
    try {
      await invoke('guardar_password_backup', { password });
    } catch (e) {
      this.keyringFailure = keyringFailureOf(e);
      this.dialogError = errorText(e, 'password');
      return;
    }
    this.keyringFailure = null;
    this.storedPassword = password;
    this.dialog = 'none';
    const next = this.pending;
    this.pending = null;
    if (next) next();
    else void this.exportData();
  }

  cancelDialog(): void {
    if (this.dialog === 'pedir') this.importFile = null;
    this.dialog = 'none';
    this.pending = null;
  }

  async forgetPassword(): Promise<void> {
    await invoke('borrar_password_backup').catch((e) => this.fail(errorText(e, 'password')));
    this.storedPassword = null;
  }

  // ---- Export ----

  // The native side writes the chosen file and reads it back itself, so the
  // document never travels through the page: the file is chosen first.
  async exportData(): Promise<void> {
    if (this.busy) return;
    if (this.protect && this.storedPassword === null) return this.openCreate(null);
    this.busy = 'export';
    this.tell('');
    try {
      const sealed = this.protect;
      // The system dialog is named after the button that opened it.
      const title = temaText('exportar_btn');
      const path = await saveDialog({ title, ...exportDialogOptions(sealed, new Date()) });
      if (!path) {
        this.tell(temaText('export_cancelada'));
        return;
      }
      await invoke('export_to_file', { ruta: path, password: sealed ? this.storedPassword : null });
      this.tell(temaText('respaldo_guardado'));
    } catch (e) {
      this.fail(errorText(e, 'export'));
    } finally {
      this.busy = '';
    }
  }

  // ---- Import ----

  // A file that is not a backup is refused as soon as it is chosen, before
  // the Merge / Replace question.
  async chooseImportFile(): Promise<void> {
    if (this.busy) return;
    let path: string | string[] | null;
    try {
      path = await openDialog({ title: temaText('importar_btn'), multiple: false, ...importDialogOptions() });
    } catch (e) {
      this.fail(e);
      return;
    }
    if (typeof path !== 'string' || !path) return;
    this.busy = 'import';
    this.importFile = null;
    if (this.dialog === 'pedir') this.dialog = 'none';
    this.tell('');
    try {
      await invoke('check_import_file', { ruta: path });
      this.importFile = path;
    } catch (e) {
      this.fail(errorText(e, 'import'));
    } finally {
      this.busy = '';
    }
  }

  cancelImport(): void {
    this.importFile = null;
  }

  async importWith(mode: 'fusionar' | 'reemplazar'): Promise<void> {
    if (this.importFile === null || this.busy) return;
    this.importMode = mode;
    this.busy = 'import';
    this.tell('');
    try {
      const answer = await invoke<ResumenFusion>('import_from_file', {
        ruta: this.importFile,
        password: this.storedPassword,
        modo: mode,
      });
      await this.afterImport(answer);
    } catch (e) {
      // A file that the stored password does not open asks for its own
      // password and stays loaded, as one sealed without a stored password does.
      if (needsPassword(e) || isWrongPassword(e)) {
        this.typed = '';
        this.dialogError = needsPassword(e) ? '' : errorText(e, 'import_password');
        this.pending = null;
        this.dialog = 'pedir';
      } else {
        this.fail(errorText(e, 'import'));
        this.importFile = null;
      }
    } finally {
      this.busy = '';
    }
  }

  async confirmAsked(): Promise<void> {
    const password = this.typed;
    if (!password || this.importFile === null || this.busy) return;
    this.busy = 'import';
    this.tell('');
    try {
      const answer = await invoke<ResumenFusion>('import_from_file', {
        ruta: this.importFile,
        password,
        modo: this.importMode,
      });
      await invoke('guardar_password_backup', { password }).catch(() => {});
      this.storedPassword = password;
      this.dialog = 'none';
      await this.afterImport(answer);
    } catch (e) {
      if (isWrongPassword(e)) {
        this.dialogError = errorText(e, 'import_password');
      } else {
        this.fail(errorText(e, 'import'));
        this.dialog = 'none';
        this.importFile = null;
      }
    } finally {
      this.busy = '';
    }
  }

  private async afterImport(answer: ResumenFusion): Promise<void> {
    this.importFile = null;
    const record = syncRecord(answer, new Date());
    this.lastSync = record;
    await setSetting(SYNC_RECORD_SETTING, JSON.stringify(record)).catch(() => {});
    if (answer.modo === 'fusionar') {
      this.tell(mergedText(answer), mergedWarns(answer));
      bumpTick();
      bumpNotifTick();
      await this.host.reloadHorarios().catch(this.fail);
    } else {
      this.tell(restoredText(answer, true), restoredWarns(answer));
      this.reloadSoon(answer);
    }
  }

  // ---- Local backups ----

  askRestore(archivo: string): void {
    this.confirmBackup = archivo;
  }

  cancelRestore(): void {
    this.confirmBackup = null;
    this.passwordBackup = null;
  }

  restoreConfirmed(): Promise<void> {
    return this.confirmBackup === null ? Promise.resolve() : this.restore(this.confirmBackup, this.storedPassword);
  }

  restoreWithTyped(): Promise<void> {
    return this.passwordBackup === null ? Promise.resolve() : this.restore(this.passwordBackup, this.restorePassword);
  }

  private async restore(archivo: string, password: string | null): Promise<void> {
    if (this.busy) return;
    this.busy = 'restore';
    this.tell('');
    try {
      const answer = await invoke<ResumenFusion>('restaurar_respaldo_local', { archivo, password });
      this.confirmBackup = null;
      this.passwordBackup = null;
      await this.afterImport(answer);
    } catch (e) {
      // A stored password that does not open the backup asks for the right one.
      if (needsPassword(e) || (isWrongPassword(e) && this.passwordBackup === null)) {
        this.confirmBackup = null;
        this.passwordBackup = archivo;
        this.restorePassword = '';
        this.restoreError = needsPassword(e) ? '' : errorText(e, 'restore');
      } else if (isWrongPassword(e)) {
        this.restoreError = errorText(e, 'restore');
      } else {
        this.fail(errorText(e, 'restore'));
        this.confirmBackup = null;
        this.passwordBackup = null;
      }
    } finally {
      this.busy = '';
    }
  }

  // ---- The shared folder ----

  async chooseFolder(): Promise<void> {
    let picked: string | string[] | null;
    try {
      const title = temaText('auto_sync_carpeta_btn');
      picked = await openDialog({ title, directory: true, multiple: false });
    } catch (e) {
      this.fail(e);
      return;
    }
    const path = Array.isArray(picked) ? (picked.length === 1 ? picked[0] : null) : picked;
    if (!path) return;
    this.folder = path;
    await setSetting(SYNC_FOLDER_SETTING, path).catch(() => {});
  }

  async toggleAutoFolder(): Promise<void> {
    if (!this.autoFolder) {
      if (!this.folder) await this.chooseFolder();
      if (!this.folder) return;
      if (this.storedPassword === null) return this.openCreate(() => void this.toggleAutoFolder());
    }
    this.autoFolder = !this.autoFolder;
    await setSetting(SYNC_AUTO_SETTING, this.autoFolder ? '1' : '0').catch(() => {});
    if (this.autoFolder) await this.syncFolderNow();
  }

  async syncFolderNow(): Promise<void> {
    if (!this.folder || this.folderRunning) return;
    if (this.storedPassword === null) return this.openCreate(() => void this.syncFolderNow());
    this.folderRunning = true;
    this.folderMessage = '';
    this.folderFailed = false;
    this.folderWarns = false;
    try {
      const answer = await invoke<ResumenFusion>('sincronizar_carpeta', {
        carpeta: this.folder,
        password: this.storedPassword,
        automatico: false,
      });
      await recordSyncResult(answer);
      await this.loadLastSync();
      this.folderMessage = mergedText(answer);
      this.folderWarns = mergedWarns(answer);
    } catch (e) {
      // A wrong password turns automatic sync off, and says so only when it was on.
      const turnedOff = isWrongPasswordSync(e) && this.autoFolder;
      if (isWrongPasswordSync(e)) {
        this.autoFolder = false;
        await setSetting(SYNC_AUTO_SETTING, '0').catch(() => {});
      }
      this.folderMessage = turnedOff ? temaText('sync_pw_incorrecta_apagado') : errorText(e, 'sync_carpeta');
      this.folderFailed = true;
    } finally {
      this.folderRunning = false;
    }
  }

  // ---- Resets ----

  async reset(which: 'progreso' | 'historia', temaId: string | null): Promise<void> {
    this.resetConfirm = 'none';
    if (which === 'historia' && !temaId) return;
    if (this.busy) return;
    this.busy = 'reset';
    this.tell('');
    try {
      if (which === 'progreso') await invoke('reset_progreso');
      else await invoke('reset_historia', { temaId });
      this.tell(which === 'progreso' ? temaText('reset_hecho') : temaText('reset_historia_hecho'));
      this.reloadSoon();
    } catch (e) {
      this.fail(e);
    } finally {
      this.busy = '';
    }
  }
}
