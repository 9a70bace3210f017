// Writing the frame's properties and classes on the root element.

import { setRootStyle } from '$story';

export function setRootProperties(values: Record<string, string | null> | Array<[string, string | null]>): void {
  for (const [name, value] of Array.isArray(values) ? values : Object.entries(values)) setRootStyle(name, value);
}

// "/bandeja/" is the Tareas route as much as "/bandeja".
export function routePath(pathname: string): string {
  return pathname !== '/' && pathname.endsWith('/') ? pathname.slice(0, -1) : pathname;
}

// Ajustes and the editor have no capture bar.
export function composerShown(route: string): boolean {
  return route !== '/ajustes' && route !== '/editor';
}
