// System notifications as the page raises them: through the page's
// `Notification` object, which the desktop shell turns into a system
// notification, and the window's request for attention.

import {
  isNotificationPermissionGranted,
  notify,
  requestNotificationPermission,
  requestUserAttention,
} from '$base/invoke';

interface PageNotification {
  permission?: string;
  requestPermission?: () => Promise<string>;
  new (title: string, options?: { body?: string }): unknown;
}

function pageNotification(): PageNotification | undefined {
  return (globalThis as { Notification?: PageNotification }).Notification;
}

// The page's own answer when it has one; while it is still undecided, the shell's.
export async function notificationPermitted(): Promise<boolean> {
  const state = pageNotification()?.permission;
  if (state === 'granted' || state === 'denied') return state === 'granted';
  return (await isNotificationPermissionGranted()) === true;
}

export async function requestNotifications(): Promise<boolean> {
  const N = pageNotification();
  const state = N?.requestPermission ? await N.requestPermission() : await requestNotificationPermission();
  return state === 'granted';
}

// Asked each time Inicio is shown; a refusal or any failure counts as not allowed.
export async function permissionStep(): Promise<boolean> {
  try {
    return (await notificationPermitted()) || (await requestNotifications());
  } catch {
    return false;
  }
}

export function showNotification(title: string, body: string): void {
  const N = pageNotification();
  if (N) new N(title, { body });
  else void notify(title, body).catch(() => {});
}

export function requestAttention(): void {
  void requestUserAttention().catch(() => {});
}
