// The active story as the interface shell reads it. The story engine fills it
// in; until a story is compiled, `actual` stays null and every reader falls
// back to its built-in look and words.

export type TemaTexto = string | string[];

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
