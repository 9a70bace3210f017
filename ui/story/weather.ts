// The story's weather layers (`clima`): which show now, and how each one is
// drawn. A layer's fields come from a story pack, outside input that the pack
// check leaves unexamined apart from the id, the tile and the conditions: a
// number is used only when it is a finite number, a text only when it passes
// the check for story style values, and an image only through the story's
// own image resolution. What comes out are custom properties for the layer's
// element and a mode out of a fixed list, never markup.

import type { CondicionContexto } from './journey/conditions';
import { apareceHolds } from './journey/conditions';
import type { TemaCompilado } from './pack';
import { cssUrl } from './svg-address';
import { storyStyleValue, type PackOrigin } from './style-values';

export type ClimaModo = 'cae' | 'brillo';

export interface ClimaCapa {
  key: string; // unique among the layers shown, whatever the story's ids
  frente: boolean; // in front of the page, else behind it
  modo: ClimaModo | null; // null: the layer stands still
  tinta: boolean; // the image masks a fill of the schedule colour
  // Custom properties of the layer's element, set one by one.
  vars: Record<string, string>;
}

type Entry = Record<string, unknown>;

const isEntry = (v: unknown): v is Entry => typeof v === 'object' && v !== null && !Array.isArray(v);
const positive = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : null);
const text = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

// The story's layers whose conditions hold, with the day's chance pick of
// kind "clima", each with its place in the story's list.
export function climaLayers(
  story: TemaCompilado | null,
  ctx: CondicionContexto,
  pick: string | null,
): Array<[number, Entry]> {
  const clima = Array.isArray(story?.clima) ? story.clima : [];
  const shown: Array<[number, Entry]> = [];
  clima.forEach((c, i) => {
    if (isEntry(c) && apareceHolds(c.aparece, ctx, pick, c.id)) shown.push([i, c]);
  });
  return shown;
}

export interface ClimaDrawing {
  dark: boolean;
  pack: PackOrigin | null;
  // The story's image resolution: an address, or null for none.
  resolve: (ref: unknown) => string | null;
}

const BOTTOM = new Set(['abajo', 'bottom']);

export function climaLayerStyle(index: number, layer: Entry, d: ClimaDrawing): ClimaCapa {
  const modo: ClimaModo | null =
    layer.modo === undefined || layer.modo === 'cae' ? 'cae' : layer.modo === 'brillo' ? 'brillo' : null;
  const vars: Record<string, string> = {};
  const set = (name: string, value: string | null) => {
    if (value !== null) vars[name] = value;
  };
  const styled = (v: unknown) => (text(v) === null ? null : storyStyleValue(v, d.pack));

  const ref = (d.dark ? text(layer.tileDark) : null) ?? layer.tile;
  const address = d.resolve(ref);
  set('--capa-imagen', address === null ? null : storyStyleValue(cssUrl(address), d.pack));
  set(
    '--capa-opacidad',
    String(typeof layer.opacity === 'number' && Number.isFinite(layer.opacity) ? layer.opacity : 0.5),
  );
  set('--capa-duracion', `${positive(layer.duracion) ?? 8}s`);

  const w = positive(layer.w);
  const h = positive(layer.h);
  if (w !== null || h !== null)
    set('--capa-tamano', `${w === null ? 'auto' : w + 'px'} ${h === null ? 'auto' : h + 'px'}`);
  else set('--capa-tamano', modo === 'brillo' ? 'auto' : '220px auto');

  if (typeof layer.posicion === 'string' && BOTTOM.has(layer.posicion)) {
    set('--capa-posicion', 'left bottom');
    set('--capa-repeat', 'repeat-x');
  } else {
    set('--capa-posicion', styled(layer.posicion));
  }
  set('--capa-repeat', styled(layer.repeat));

  return {
    key: `${index}:${String(layer.id)}`,
    frente: layer.capa === 'frente',
    modo,
    tinta: layer.tinta === 'horario' || layer.tinta === true,
    vars,
  };
}
