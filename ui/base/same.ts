// Telling an answer that changed nothing from one that did, so a store can
// keep the object it holds and nothing worked out from it runs again.

// Two records with the same fields, arrays compared item by item; what the
// native side answers and the diary builds from it is never nested deeper.
export function sameRecord(a: object, b: object): boolean {
  if (a === b) return true;
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  const ra = a as Record<string, unknown>;
  const rb = b as Record<string, unknown>;
  return ka.every((k) => {
    const x = ra[k];
    const y = rb[k];
    if (x === y) return k in rb;
    return Array.isArray(x) && Array.isArray(y) && x.length === y.length && x.every((v, i) => v === y[i]);
  });
}
