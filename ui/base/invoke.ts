// The page's one road to the native side: the program's commands by name and
// the shell's plugin commands ("plugin:" + plugin + "|" + command). Screens call
// these functions and nothing else reaches the host.
//
// Two hosts exist. The desktop shell places a bridge object on the window
// before any module runs; without it the page talks to the dev host over
// loopback HTTP on its own origin (POST /__invoke/NAME, POST /__plugin/PLUGIN|COMMAND,
// the JSON arguments as body, {"ok": ANSWER} or {"err": TEXT} back). Either way
// a call resolves with the answer or rejects with the error text as a string.

import { nativeText } from './native-texts';

// What the desktop shell's document-start script places on the window, frozen.
export interface DesktopBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  os?: { platform?: string };
}

interface HostScope {
  __NUVEL_BRIDGE__?: DesktopBridge;
  fetch?: typeof fetch;
}

type Transport = (name: string, args: Record<string, unknown>) => Promise<unknown>;

const PLUGIN_PREFIX = 'plugin:';

// The single place where the host is chosen.
export function chooseTransport(scope: HostScope = globalThis as HostScope): Transport {
  const bridge = scope.__NUVEL_BRIDGE__;
  if (bridge && typeof bridge.invoke === 'function') return (name, args) => bridge.invoke(name, args);
  const fetchFn = scope.fetch;
  if (!fetchFn) return () => Promise.reject('no host to call');
  return (name, args) => callOverHttp(fetchFn, name, args);
}

// Whatever a host rejects with, as the one text the native side answered:
// what the checks for a code compare.
export function reasonText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === 'object' && typeof (reason as { message?: unknown }).message === 'string') {
    return (reason as { message: string }).message;
  }
  if (reason === undefined || reason === null) return 'unknown error';
  try {
    return JSON.stringify(reason);
  } catch {
    return String(reason);
  }
}

// Whatever a host rejects with, as the screens show it: a fixed sentence of
// the native side in the user's language, any other text as it came.
export function errorText(reason: unknown): string {
  return nativeText(reasonText(reason));
}

export function httpPath(name: string): string {
  return name.startsWith(PLUGIN_PREFIX)
    ? '/__plugin/' + encodeURIComponent(name.slice(PLUGIN_PREFIX.length))
    : '/__invoke/' + encodeURIComponent(name);
}

async function callOverHttp(fetchFn: typeof fetch, name: string, args: Record<string, unknown>) {
  let response: Response;
  try {
    response = await fetchFn(httpPath(name), {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(args),
    });
  } catch (e) {
    throw reasonText(e);
  }
  const text = await response.text();
  let reply: unknown;
  try {
    reply = JSON.parse(text);
  } catch {
    throw text.trim() || `HTTP ${response.status}`;
  }
  if (reply && typeof reply === 'object') {
    if ('err' in reply) throw reasonText((reply as { err: unknown }).err);
    if ('ok' in reply) return (reply as { ok: unknown }).ok;
  }
  throw text.trim() || `HTTP ${response.status}`;
}

// A command call: `invoke` itself, or what a test hands in for it.
export type Invoke = <T = unknown>(name: string, args?: Record<string, unknown>) => Promise<T>;

export async function invoke<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  try {
    return (await chooseTransport()(name, args ?? {})) as T;
  } catch (e) {
    throw reasonText(e);
  }
}

// --- The shell's plugin commands that the interface uses ---

export interface DialogFilter {
  name: string;
  extensions: string[];
}

// A chosen folder or file path; null when the dialog was cancelled. The native
// side may then write and read a chosen file (the commands that take one).
export async function openDialog(options: {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}) {
  return invoke<string | string[] | null>('plugin:dialog|open', { options });
}

export function saveDialog(options: { title?: string; defaultPath?: string; filters?: DialogFilter[] }) {
  return invoke<string | null>('plugin:dialog|save', { options });
}

export function requestNotificationPermission() {
  return invoke<string>('plugin:notification|request_permission');
}

export function isNotificationPermissionGranted() {
  return invoke<boolean | null>('plugin:notification|is_permission_granted');
}

export function notify(title: string, body: string) {
  return invoke<void>('plugin:notification|notify', { options: { title, body } });
}

export function openUrl(url: string) {
  return invoke<void>('plugin:opener|open_url', { url });
}

export function requestUserAttention() {
  return invoke<void>('plugin:window|request_user_attention', { label: 'main', value: { type: 'Critical' } });
}

// Mobile builds name "android" or "ios"; every other platform is the desktop.
export function isMobilePlatform(scope: HostScope = globalThis as HostScope): boolean {
  const platform = scope.__NUVEL_BRIDGE__?.os?.platform;
  return platform === 'android' || platform === 'ios';
}

// Voice typing is the Windows dictation panel; elsewhere `voice_typing` does nothing.
export function hasVoiceTyping(scope: HostScope = globalThis as HostScope): boolean {
  return scope.__NUVEL_BRIDGE__?.os?.platform === 'windows';
}
