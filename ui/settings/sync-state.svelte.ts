// The sync sections' state for one visit of Ajustes: the method tabs, the
// WebDAV connection with its pairing views, and this computer's local
// server. Each section shows its failures in its own line; busy values keep
// an action from starting twice while its command runs.

import { errorText as shownText, invoke } from '$base/invoke';
import { temaText } from '$story/texts';
import { errorText, isWrongPasswordSync } from './errors';
import type { ResumenFusion } from './datos';
import { recordSyncResult } from './sync-result';
import {
  initialMethod,
  syncNowText,
  syncNowWarns,
  uniqueServers,
  webdavView,
  type EstadoServidorLocal,
  type PairingMode,
  type ServidorDescubierto,
  type SyncMethod,
  type VistaConfigWebdav,
  type WebdavView,
} from './sync-views';

export interface SyncHost {
  desktop: boolean;
  storedPassword: () => string | null;
  folder: () => string | null;
  // Opens the create-password dialog; `then` runs once a password is stored.
  openCreate: (then: () => void) => void;
  reloadLastSync: () => Promise<void>;
  // The clipboard; replaced in tests.
  copy?: (text: string) => Promise<void>;
}

export class SyncState {
  method: SyncMethod = $state('webdav');

  // The address as stored; `url` is the form's field. The views follow the
  // stored one, so typing an address never swaps the form for the connected view.
  savedUrl = $state('');
  #url = $state('');
  #user = $state('');
  // The form's fields that the user has written in since it was last filled
  // from the stored settings. The form is drawn before those arrive (a slow
  // keyring may take seconds), and what was typed meanwhile stays.
  #typed = { url: false, user: false };
  passwordField = $state('');
  hasPassword = $state(false);
  pin: string | null = $state(null);
  active = $state(false);
  busy = $state(false);
  message = $state('');
  // The message tells of a sync that left something out: it is shown as a warning.
  warns = $state(false);
  error = $state('');
  editing = $state(false);
  confirming = $state(false);

  mode: PairingMode = $state('ninguno');
  code = $state('');
  pairingBusy = $state(false);
  pairingError = $state('');
  searching = $state(false);
  found: ServidorDescubierto[] = $state([]);
  picked: ServidorDescubierto | null = $state(null);
  typedPassword = $state('');

  server: EstadoServidorLocal | null = $state(null);
  serverBusy = $state(false);
  serverError = $state('');
  serverCode = $state('');
  copied = $state(false);
  showPassword = $state(false);

  constructor(private readonly host: SyncHost) {}

  get url(): string {
    return this.#url;
  }
  set url(value: string) {
    this.#url = value;
    this.#typed.url = true;
  }
  get user(): string {
    return this.#user;
  }
  set user(value: string) {
    this.#user = value;
    this.#typed.user = true;
  }

  get view(): WebdavView {
    return webdavView({ url: this.savedUrl, hasPassword: this.hasPassword, editing: this.editing, mode: this.mode });
  }

  // With the folder settings' load (the data tab's own), the screen's loads
  // decide which method tab opens; a tab the user chose meanwhile stays.
  async load(folderLoaded: Promise<unknown>): Promise<void> {
    const shown = this.method;
    await Promise.all([folderLoaded.catch(() => {}), this.loadWebdav(), this.host.desktop ? this.loadServer() : null]);
    if (this.method === shown) this.method = initialMethod(this.host.folder(), this.savedUrl, this.hasPassword);
  }

  // A failed read counts as no connection set up. A field the user has
  // typed in keeps what was typed.
  async loadWebdav(): Promise<void> {
    const c = await invoke<VistaConfigWebdav | null>('leer_config_webdav').catch(() => null);
    this.savedUrl = c?.url ?? '';
    if (!this.#typed.url) this.#url = this.savedUrl;
    if (!this.#typed.user) this.#user = c?.usuario ?? '';
    this.active = c?.activo === true;
    this.hasPassword = c?.tiene_password === true;
    this.pin = c?.huella ?? null;
  }

  // After an action that changed or dropped the stored connection (or the
  // edits), the form shows it afresh.
  #refill(): Promise<void> {
    this.#typed = { url: false, user: false };
    return this.loadWebdav();
  }

  async loadServer(): Promise<void> {
    this.server = await invoke<EstadoServidorLocal | null>('estado_servidor_local').catch(() => null);
  }

  // ---- WebDAV ----

  async toggleActive(): Promise<void> {
    if (!this.active && this.host.storedPassword() === null) {
      this.host.openCreate(() => void this.toggleActive());
      return;
    }
    this.active = !this.active;
    this.error = '';
    await invoke('activar_webdav', { activo: this.active }).catch(() => {});
    if (this.active) await this.syncNow();
  }

  async syncNow(): Promise<void> {
    if (this.busy) return;
    if (this.host.storedPassword() === null) {
      this.host.openCreate(() => void this.syncNow());
      return;
    }
    this.busy = true;
    this.message = '';
    this.warns = false;
    this.error = '';
    try {
      const answer = await invoke<ResumenFusion>('sincronizar_webdav', { automatico: false });
      await recordSyncResult(answer);
      await this.host.reloadLastSync().catch(() => {});
      this.message = syncNowText(answer);
      this.warns = syncNowWarns(answer);
    } catch (e) {
      // A wrong password turns automatic sync off, and says so only when it was on.
      const turnedOff = isWrongPasswordSync(e) && this.active;
      if (isWrongPasswordSync(e)) {
        this.active = false;
        await invoke('activar_webdav', { activo: false }).catch(() => {});
      }
      this.error = turnedOff ? temaText('sync_pw_incorrecta_apagado') : errorText(e, 'sync_webdav');
    } finally {
      this.busy = false;
    }
  }

  async saveAndTest(): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    this.message = '';
    this.warns = false;
    this.error = '';
    try {
      await invoke('guardar_config_webdav', {
        url: this.url,
        usuario: this.user,
        password: this.passwordField === '' ? null : this.passwordField,
      });
      this.passwordField = '';
      await invoke('probar_webdav');
      await this.#refill();
      this.message = temaText('webdav_probar_ok');
      this.editing = false;
    } catch (e) {
      this.error = errorText(e, 'webdav');
    } finally {
      this.busy = false;
    }
  }

  startEditing(): void {
    this.editing = true;
  }

  async cancelEditing(): Promise<void> {
    this.editing = false;
    this.error = '';
    this.passwordField = '';
    await this.#refill();
  }

  async disconnect(): Promise<void> {
    this.confirming = false;
    this.message = '';
    this.warns = false;
    this.error = '';
    await invoke('borrar_config_webdav').catch((e) => (this.error = errorText(e, 'webdav')));
    this.passwordField = '';
    await this.#refill();
  }

  // ---- Pairing ----

  openCode(): void {
    this.mode = 'codigo';
    this.error = '';
  }

  closeCode(): void {
    this.mode = 'ninguno';
    this.pairingError = '';
    this.code = '';
  }

  async applyCode(): Promise<void> {
    const code = this.code.trim();
    if (this.pairingBusy || !code) return;
    this.pairingBusy = true;
    this.pairingError = '';
    try {
      await invoke('aplicar_codigo_pareo_local', { codigo: code });
      this.code = '';
      this.mode = 'ninguno';
      await this.#refill();
    } catch (e) {
      this.pairingError = errorText(e, 'pareo_codigo');
    } finally {
      this.pairingBusy = false;
    }
  }

  async openSearch(): Promise<void> {
    this.mode = 'buscar';
    this.error = '';
    await this.search();
  }

  closeSearch(): void {
    this.mode = 'ninguno';
    this.pairingError = '';
    this.found = [];
  }

  async search(): Promise<void> {
    if (this.searching) return;
    this.searching = true;
    this.pairingError = '';
    this.found = [];
    this.picked = null;
    try {
      this.found = uniqueServers(await invoke<unknown>('buscar_servidores_locales'));
      if (this.found.length === 0) {
        this.pairingError = temaText(
          'mdns_sin_resultados',
          "No servers found on your network. Make sure the other computer's local server is turned on and both devices are on the same WiFi.",
        );
      }
    } catch (e) {
      this.pairingError = shownText(e);
    } finally {
      this.searching = false;
    }
  }

  pick(server: ServidorDescubierto): void {
    this.picked = server;
    this.typedPassword = '';
    this.pairingError = '';
  }

  unpick(): void {
    this.picked = null;
    this.pairingError = '';
  }

  async pair(): Promise<void> {
    const picked = this.picked;
    if (!picked || this.pairingBusy || !this.typedPassword) return;
    this.pairingBusy = true;
    this.pairingError = '';
    try {
      await invoke('aplicar_pareo_descubierto', {
        ip: picked.ip,
        puerto: picked.puerto,
        huella: picked.huella,
        password: this.typedPassword,
      });
      this.picked = null;
      this.found = [];
      this.typedPassword = '';
      this.mode = 'ninguno';
      await this.#refill();
    } catch (e) {
      this.pairingError = errorText(e, 'pareo_descubierto');
    } finally {
      this.pairingBusy = false;
    }
  }

  // ---- This computer as a server ----

  async toggleServer(): Promise<void> {
    if (this.serverBusy) return;
    this.serverBusy = true;
    this.serverError = '';
    this.serverCode = '';
    this.copied = false;
    try {
      if (this.server) {
        await invoke('desactivar_servidor_local');
        this.server = null;
        this.showPassword = false;
      } else {
        this.server = await invoke<EstadoServidorLocal>('activar_servidor_local');
      }
    } catch (e) {
      this.serverError = shownText(e);
    } finally {
      this.serverBusy = false;
    }
  }

  async copyCode(): Promise<void> {
    this.serverError = '';
    this.copied = false;
    let code: string;
    try {
      code = await invoke<string>('generar_codigo_pareo_local');
    } catch (e) {
      this.serverError = shownText(e);
      return;
    }
    this.serverCode = code;
    const copy = this.host.copy ?? (async (text: string) => navigator.clipboard.writeText(text));
    // A refused clipboard leaves the code on screen, to be copied by hand,
    // without saying it was copied.
    this.copied = await copy(code).then(
      () => true,
      () => false,
    );
  }
}
