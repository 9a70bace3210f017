// The settings screen's state for one visit: loaded when the screen mounts,
// each control saved the moment it changes. Switches flip before their save
// answers and stay flipped when it fails; every failing load or save puts
// its text in the error line, which stays until the screen is left. The Datos
// tab's state lives here too, so that it loads whichever tab is shown and
// outlives a switch to another tab. The screen opens on General, or, after
// the Datos tab reloaded the page, on Datos again.

import { bumpNotifTick, uiState } from '$base/ui-state.svelte';
import { errorText, invoke, isMobilePlatform } from '$base/invoke';
import { getSetting, setSetting } from '$base/settings';
import {
  PROTECTION_OPTIONS,
  addNudgeHour,
  nudgeHoursFrom,
  onUnlessOff,
  protectionIndex,
  reminderFrom,
  reminderValue,
  type AjustesTab,
} from './ajustes';
import { pageSession, takeCarried, type SessionStore } from './after-reload';
import { DatosState } from './datos-state.svelte';
import { HorariosEditor } from './horarios-editor.svelte';
import { SyncState } from './sync-state.svelte';
import { TemaChooser } from './tema-chooser.svelte';

export interface PageHooks {
  session?: SessionStore | null;
  reloadPage?: () => void;
}

export class AjustesState {
  readonly desktop = !isMobilePlatform();
  tab: AjustesTab = $state('general');
  error = $state('');
  // One more for every failure told, the same text again included, so the
  // line is brought into view and announced each time.
  errorCount = $state(0);

  protSaved = $state(2);
  protSelected = $state(2);
  daily = $state({ on: false, time: '09:00' });
  recap = $state({ on: false, time: '22:00' });
  nudgeHours: string[] = $state([]);
  nudgeInput = $state('13:00');
  backoff = $state(true);
  persistente = $state(true);
  tray = $state(false);
  gnome = $state(false);
  // Closing with the switch on then minimises instead: the window would have no way back.
  noTrayIcons = $state(false);
  autoPostpone = $state('off');

  readonly editor: HorariosEditor;
  readonly temas = new TemaChooser();
  readonly datos: DatosState;
  readonly sync: SyncState;
  // Until the screen is left.
  private onScreen = true;

  // The page's session storage and its reload, which tests replace.
  constructor({ session = pageSession(), reloadPage }: PageHooks = {}) {
    this.editor = new HorariosEditor(this.fail);
    const datos = new DatosState({
      onError: this.fail,
      reloadHorarios: this.editor.reload,
      reloadPage,
      shown: () => this.onScreen && this.tab === 'datos',
      session,
    });
    this.datos = datos;
    this.sync = new SyncState({
      desktop: this.desktop,
      storedPassword: () => datos.storedPassword,
      folder: () => datos.folder,
      openCreate: (then) => datos.openCreate(then),
      reloadLastSync: () => datos.loadLastSync(),
    });
    const carried = takeCarried(session);
    if (carried) {
      this.tab = 'datos';
      datos.resume(carried);
    }
  }

  showTab(tab: AjustesTab): void {
    if (tab !== 'datos') this.datos.dropCarried();
    this.tab = tab;
  }

  leave(): void {
    this.onScreen = false;
  }

  fail = (e: unknown): void => {
    this.error = errorText(e);
    this.errorCount++;
  };

  // Every load on its own; none waits for another.
  load(): void {
    getSetting('history_protection').then((v) => {
      this.protSaved = this.protSelected = protectionIndex(v);
    }, this.fail);
    void this.editor.reload();
    getSetting('daily_notif').then((v) => (this.daily = reminderFrom(v, '09:00')), this.fail);
    getSetting('resumen_notif').then((v) => (this.recap = reminderFrom(v, '22:00')), this.fail);
    getSetting('insist_horas').then((v) => (this.nudgeHours = nudgeHoursFrom(v)), this.fail);
    getSetting('vuro_backoff').then(
      (v) => (this.backoff = onUnlessOff(v)),
      () => {},
    );
    getSetting('vuro_persistente').then(
      (v) => (this.persistente = onUnlessOff(v)),
      () => {},
    );
    if (this.desktop) {
      getSetting('escritorio_bandeja_activo')
        .then((v) => {
          this.tray = v === '1';
          return invoke<{ bandeja?: boolean; gnome?: boolean } | null>('es_gnome');
        })
        .then(
          (desktop) => {
            this.gnome = desktop?.gnome === true;
            this.noTrayIcons = desktop?.bandeja === false;
          },
          () => (this.tray = false),
        );
    }
    getSetting('auto_postpone_mins').then(
      (v) => (this.autoPostpone = v ?? 'off'),
      () => (this.autoPostpone = 'off'),
    );
    // The Datos tab's loaders: the backup password, the last sync summary,
    // the local backups, and together the shared folder, WebDAV and the
    // local server, which decide the sync method tab.
    void this.datos.settle(this.sync.load(this.datos.load()));
  }

  private save(key: string, value: string, then?: () => void): void {
    setSetting(key, value).then(() => then?.(), this.fail);
  }

  toggleDaily(): void {
    this.daily.on = !this.daily.on;
    this.saveDaily();
  }

  saveDaily(): void {
    this.save('daily_notif', reminderValue(this.daily.on, this.daily.time), bumpNotifTick);
  }

  toggleRecap(): void {
    this.recap.on = !this.recap.on;
    this.saveRecap();
  }

  saveRecap(): void {
    this.save('resumen_notif', reminderValue(this.recap.on, this.recap.time), bumpNotifTick);
  }

  addNudge(): void {
    const next = addNudgeHour(this.nudgeHours, this.nudgeInput);
    if (next) this.saveNudges(next);
  }

  removeNudge(hour: string): void {
    this.saveNudges(this.nudgeHours.filter((h) => h !== hour));
  }

  saveNudges(hours: string[]): void {
    this.nudgeHours = hours;
    this.save('insist_horas', hours.join(','), bumpNotifTick);
  }

  toggleBackoff(): void {
    this.backoff = !this.backoff;
    this.save('vuro_backoff', this.backoff ? 'on' : 'off', bumpNotifTick);
  }

  togglePersistente(): void {
    this.persistente = !this.persistente;
    this.save('vuro_persistente', this.persistente ? 'on' : 'off', bumpNotifTick);
  }

  setAutoPostpone(value: string): void {
    this.autoPostpone = value;
    this.save('auto_postpone_mins', value);
  }

  confirmProtection(): void {
    const chosen = this.protSelected;
    setSetting('history_protection', PROTECTION_OPTIONS[chosen].value).then(() => (this.protSaved = chosen), this.fail);
  }

  cancelProtection(): void {
    this.protSelected = this.protSaved;
  }

  // The root layout repaints at once, also while a picker is still being dragged.
  pickAccent(dark: boolean, color: string): void {
    if (dark) uiState.acentoDefaultOscuro = color;
    else uiState.acentoDefaultClaro = color;
    this.save(dark ? 'acento_default_oscuro' : 'acento_default_claro', color);
  }

  resetAccent(dark: boolean): void {
    if (dark) uiState.acentoDefaultOscuro = null;
    else uiState.acentoDefaultClaro = null;
    this.save(dark ? 'acento_default_oscuro' : 'acento_default_claro', '');
  }

  toggleFondoAnimado(): void {
    uiState.fondoAnimado = !uiState.fondoAnimado;
    this.save('fondo_animado', uiState.fondoAnimado ? 'on' : 'off');
  }

  toggleTray(): void {
    this.tray = !this.tray;
    this.save('escritorio_bandeja_activo', this.tray ? '1' : '0');
  }
}
