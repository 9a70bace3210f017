// How a built-in story is written: one structure that every language shares
// and one texts entry per language, each its own module. The story engine
// reads packs as plain data and checks them itself (`compileTemaPack`); these
// shapes only keep a story's seven text modules alike, so that a missing or
// misspelt id is a type error before it is a test failure.

export type Texto = string | string[];

// A text generator's half: patterns with {list} placeholders and the lists.
export interface GenParte<Lista extends string = string> {
  patrones: string[];
  listas: Record<Lista, string[]>;
}

export interface GenTextos<Nombre extends string = string, Relato extends string = string> {
  nombre: GenParte<Nombre>;
  relato: GenParte<Relato>;
  // The procedural nodes' pictures (image references).
  arte?: string[];
}

export interface AnclaTextos {
  nombre: string;
  relato: string;
  desbloquea?: Record<string, string[]>;
  bifurca?: CaminoTextos[];
}

export interface CaminoTextos {
  nombre: string;
  descripcion: string;
  desbloquea?: Record<string, string[]>;
  anclas: { nombre: string; relato: string }[];
}

export interface VariableTextos<Opcion extends string = string> {
  nombre: string;
  desc: string;
  opciones: Record<Opcion, string>;
}

// One language's texts of a story.
export interface PackTextos {
  nombre: string;
  vocabulario?: Record<string, Texto>;
  objetos?: Record<string, string>;
  // Lines that join the journey's lists while an object is held, by object id.
  desbloqueos?: Record<string, Record<string, string[]>>;
  logros?: Record<string, string>;
  variables?: Record<string, VariableTextos>;
  anclas?: AnclaTextos[];
  gen?: GenTextos;
}

// A built-in story as the interface ships it: what the stories list shows of
// it (its id, colours and name in each language), the part of its pack that
// every language shares, and each language's texts as a script of its own,
// loaded only when that language is in force. Languages in the interface's
// order.
export interface BuiltinStory {
  identidad: {
    readonly id: string;
    readonly colores: Readonly<Record<string, string>>;
    readonly nombres: Readonly<Record<string, string>>;
  };
  estructura: () => Promise<Readonly<Record<string, unknown>>>;
  textos: Readonly<Record<string, () => Promise<PackTextos>>>;
}
