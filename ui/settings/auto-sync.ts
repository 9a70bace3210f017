// Automatic synchronisation: the shared folder first, then the WebDAV server,
// once when the frame mounts, every 15 minutes and whenever the window shows
// again. Nothing here is ever shown: a failure is dropped, except a wrong
// backup password, which switches that method's automatic sync off so it does
// not fail again every quarter of an hour.
//
// The native side, the clock and the document's visibility are handed in, so
// the schedule can be driven by fake timers and a recording command call.
//
// It starts with the root layout, while most starts sync nothing: what a run
// that synchronised needs (recording the result, reading a refusal) comes in
// a script of its own when there is one.

import { invoke as shellInvoke } from '$base/invoke';
import { getSetting, setSetting } from '$base/settings';
import type { ResumenFusion } from './datos';
import type { SyncResultDeps } from './sync-result';

export const AUTO_SYNC_PERIOD_MS = 900_000;

// The shared folder's settings: its path and whether it syncs by itself.
export const SYNC_FOLDER_SETTING = 'sync_carpeta';
export const SYNC_AUTO_SETTING = 'sync_auto_activo';

export type AutoSyncDeps = SyncResultDeps;

interface WebdavView {
  activo?: unknown;
  url?: unknown;
  tiene_password?: unknown;
}

const nonEmpty = (v: unknown): v is string => typeof v === 'string' && v !== '';

const recorded = async (resumen: ResumenFusion, deps: AutoSyncDeps) =>
  (await import('./sync-result')).recordSyncResult(resumen, deps);

const wrongPassword = async (reason: unknown) => (await import('./errors')).isWrongPasswordSync(reason);

export async function autoSyncCarpeta(deps: AutoSyncDeps): Promise<void> {
  const { invoke } = deps;
  try {
    const [carpeta, activo, password] = await Promise.all([
      getSetting(SYNC_FOLDER_SETTING, invoke),
      getSetting(SYNC_AUTO_SETTING, invoke),
      invoke<string | null>('leer_password_backup').catch(() => null),
    ]);
    if (!nonEmpty(carpeta) || activo !== '1' || !nonEmpty(password)) return;
    const resumen = await invoke<ResumenFusion>('sincronizar_carpeta', { carpeta, password, automatico: true });
    await recorded(resumen, deps);
  } catch (e) {
    if (await wrongPassword(e)) await setSetting(SYNC_AUTO_SETTING, '0', invoke).catch(() => {});
  }
}

// A missing backup password is left to the command, which answers
// SE_REQUIERE_CONTRASEÑA; that is dropped like any other failure.
export async function autoSyncWebdav(deps: AutoSyncDeps): Promise<void> {
  const { invoke } = deps;
  try {
    const config = await invoke<WebdavView | null>('leer_config_webdav');
    if (!config || config.activo !== true || !nonEmpty(config.url) || config.tiene_password !== true) return;
    const resumen = await invoke<ResumenFusion>('sincronizar_webdav', { automatico: true });
    await recorded(resumen, deps);
  } catch (e) {
    if (await wrongPassword(e)) await invoke('activar_webdav', { activo: false }).catch(() => {});
  }
}

// One automatic run at a time: a run asked for while one is going returns at
// once (a slow WebDAV server could otherwise pile up a run at every return
// to the window).
export function autoSyncRunner(deps: AutoSyncDeps): () => Promise<void> {
  let running = false;
  return async () => {
    if (running) return;
    running = true;
    try {
      await autoSyncCarpeta(deps);
      await autoSyncWebdav(deps);
    } finally {
      running = false;
    }
  };
}

export interface IntervalClock {
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface VisibilitySource {
  isVisible(): boolean;
  // Calls back on every change; answers the function that stops listening.
  onChange(listener: () => void): () => void;
}

// Runs now, every 15 minutes, and at each return to visibility, never
// waiting for the run; answers the function that stops all three.
export function scheduleAutoSync(
  run: () => Promise<void>,
  clock: IntervalClock,
  visibility: VisibilitySource,
): () => void {
  const start = () => void run().catch(() => {});
  start();
  const timer = clock.setInterval(start, AUTO_SYNC_PERIOD_MS);
  const stopListening = visibility.onChange(() => {
    if (visibility.isVisible()) start();
  });
  return () => {
    clock.clearInterval(timer);
    stopListening();
  };
}

export const documentVisibility = (doc: Document): VisibilitySource => ({
  isVisible: () => doc.visibilityState === 'visible',
  onChange: (listener) => {
    doc.addEventListener('visibilitychange', listener);
    return () => doc.removeEventListener('visibilitychange', listener);
  },
});

// The root layout's seam: the real command call, clock and document.
export function startAutoSync(): () => void {
  const run = autoSyncRunner({ invoke: shellInvoke, now: () => new Date() });
  const clock: IntervalClock = {
    setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
    clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
  };
  return scheduleAutoSync(run, clock, documentVisibility(document));
}
