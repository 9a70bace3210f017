// Writing the frame's properties and classes on the root element.

// A property written on the root restyles the whole page, which with a year
// of rows drawn costs a frame or more: one that would not change is left
// alone (the progress numbers are all written again whenever one moves).
export function setRootProperty(name: string, value: string | null): void {
  const style = document.documentElement.style;
  if (value === null) {
    if (style.getPropertyValue(name) !== '') style.removeProperty(name);
  } else if (style.getPropertyValue(name) !== value) style.setProperty(name, value);
}

export function setRootProperties(values: Record<string, string | null> | Array<[string, string | null]>): void {
  for (const [name, value] of Array.isArray(values) ? values : Object.entries(values)) setRootProperty(name, value);
}

// "/bandeja/" is the Tareas route as much as "/bandeja".
export function routePath(pathname: string): string {
  return pathname !== '/' && pathname.endsWith('/') ? pathname.slice(0, -1) : pathname;
}
