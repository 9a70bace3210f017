// Images behind a story's references, and the icon of a story object.

import { isRecord } from '$base/own';
import { temaState } from './tema-state.svelte';
import { stillArt } from './still-art.svelte';
import { artAddress } from './style-values';

// An image reference of the active story as an address for an image source,
// or null. Bare file names resolve only against the active story's own files.
// While the ambient pause holds, a picture that animates inside itself gives
// its still copy.
export function resolveArt(ref: unknown): string | null {
  const address = artAddress(ref, temaState.actual);
  return address === null ? null : stillArt.shown(address);
}

// One variant of a value given per key (for example per scheme): anything
// but a plain object is the value itself; an empty object gives the
// fallback; otherwise the member of the key, else the first member.
export function pickVariant(value: unknown, key: string, fallback: unknown): unknown {
  if (!isRecord(value)) return value;
  const members = Object.keys(value);
  if (members.length === 0) return fallback;
  return key !== '' && Object.hasOwn(value, key) ? value[key] : value[members[0]];
}

export interface ObjectIcon {
  url: string | null;
  texto: string;
}

// The picture of an object, else its text icon, else the story's generic
// object icon for the scheme in force, else a gift.
export function objectIcon(objeto: { arte?: unknown; icono?: unknown }): ObjectIcon {
  const arte = resolveArt(objeto.arte);
  if (arte) return { url: arte, texto: '' };
  if (typeof objeto.icono === 'string' && objeto.icono !== '') return { url: null, texto: objeto.icono };
  const generico = temaState.actual?.objetoGenerico;
  if (generico !== undefined && generico !== null && generico !== '') {
    const variant = pickVariant(generico, temaState.oscuro ? 'oscuro' : 'claro', '');
    const url = typeof variant === 'string' && variant !== '' ? resolveArt(variant) : null;
    if (url) return { url, texto: '' };
    if (typeof generico === 'string') return { url: null, texto: generico };
  }
  return { url: null, texto: '🎁' };
}
