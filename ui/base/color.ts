// The one check a colour passes before it reaches a style: a "#" and six
// hexadecimal digits. Colours come from stored and synced rows, settings and
// story packs, and a style value can load an address (url(), image-set()), so
// anything else is no colour at all.

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

export function isHexColor(value: unknown): value is string {
  return typeof value === 'string' && HEX_COLOR.test(value);
}

// The colour when it is one, else the fallback (null leaves the style unset).
export function hexColorOr<T extends string | null>(value: unknown, fallback: T): string | T {
  return isHexColor(value) ? value : fallback;
}

// A colour from data as a dot or swatch shows it: a neutral grey (the
// schedules' own default) when it is none, so that the mark stays visible.
export const swatchColor = (value: unknown): string => hexColorOr(value, '#94a3b8');
