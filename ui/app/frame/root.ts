// Writing the frame's properties and classes on the root element.

export function setRootProperty(name: string, value: string | null): void {
  const style = document.documentElement.style;
  if (value === null) style.removeProperty(name);
  else style.setProperty(name, value);
}

export function setRootProperties(values: Record<string, string | null> | Array<[string, string | null]>): void {
  for (const [name, value] of Array.isArray(values) ? values : Object.entries(values)) setRootProperty(name, value);
}

// "/bandeja/" is the Tareas route as much as "/bandeja".
export function routePath(pathname: string): string {
  return pathname !== '/' && pathname.endsWith('/') ? pathname.slice(0, -1) : pathname;
}
