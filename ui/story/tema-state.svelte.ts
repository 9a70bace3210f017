// The active story as the interface shell reads it. The story engine fills it
// in; until a story is compiled, `actual` stays null and every reader falls
// back to its built-in look and words.

export type TemaTexto = string | string[];

export interface TemaColores {
  acento: string; // "#rrggbb"
  acentoText?: string; // any CSS colour
  acentoDefaultClaro?: string; // "#rrggbb"
  acentoDefaultOscuro?: string; // "#rrggbb"
}

// A colour the schedule editor offers, with style values that replace the
// story's own while a slot of that colour is active.
export type PaletaEntry = string | { color: string; css?: Record<string, string>; cssDark?: Record<string, string> };

export interface TemaCompilado {
  id: string;
  nombre: string;
  vocabulario: Record<string, TemaTexto>;
  idiomaTextos: string;
  iconos?: Partial<Record<'inicio' | 'tareas' | 'eventos' | 'cronica' | 'ajustes', string>>;
  // Asset references of the energy icon's images, by level text.
  energiaIconos?: Partial<Record<string, string>>;
  // The pack's own files by name, each as an address the page can load.
  assets?: Record<string, string>;
  colores?: TemaColores;
  // Style maps of the light and the dark scheme: each key becomes "--tema-" + key.
  css?: Record<string, string>;
  cssDark?: Record<string, string>;
  paletaHorarios?: PaletaEntry[];
  // The languages its texts come in, in the story's order.
  idiomas?: string[];
}

export interface TemaState {
  id: string;
  actual: TemaCompilado | null;
  oscuro: boolean;
  fondoApp: string;
  suave: string;
}

export const temaState: TemaState = $state({
  id: 'montana',
  actual: null,
  oscuro: false,
  fondoApp: '',
  suave: ''
});

// An asset reference of the active story as an address, or null when it names nothing.
export function resolveTemaAsset(ref: string | null | undefined): string | null {
  if (!ref) return null;
  if (/^(data:|http:|https:|\/)/.test(ref)) return ref;
  return temaState.actual?.assets?.[ref] ?? null;
}

// A CSS value with every url() that names one of the story's own files
// pointed at that file's address; quotes are kept, other references stay.
export function resolveCssAssets(value: string, story: TemaCompilado | null): string {
  const assets = story?.assets;
  if (!assets) return value;
  return value.replace(/url\(\s*(["']?)([^"')]*)\1\s*\)/g, (whole, quote: string, ref: string) => {
    if (/^(data:|http:|https:|\/)/.test(ref) || !Object.hasOwn(assets, ref)) return whole;
    return `url(${quote}${assets[ref]}${quote})`;
  });
}

// The story engine calls this hook after each re-application of the story's
// style, so that the root layout's tint, which writes the same properties, wins.
let reapplyHook: (() => void) | null = null;

export function setTemaReapplyHook(hook: (() => void) | null): void {
  reapplyHook = hook;
}

export function runTemaReapplyHook(): void {
  reapplyHook?.();
}
