// A story pack: the one JSON object that restyles the interface, renames its
// wording and defines a story's objects, journey, scene, weather layers,
// achievements and variables. Every pack, built in, imported or installed,
// passes `compileTemaPack` before anything reads it: the checks below refuse
// a pack with one fixed Spanish sentence (whatever the interface language),
// and the compiled record is what every reader uses, never the source.
//
// Fields that no check examines (style maps, icon maps, the scene apart from
// its composer colours, texts apart from the name and the generator, rules)
// pass through unchanged. What a style value may load is decided where it is
// applied (./style-values.ts); texts are only ever set as text.

import { isHexColor } from '$base/color';
import { isRecord, ownEntry, setOwn } from '$base/own';
import { isKeyframesOnly } from './keyframes';

export { isKeyframesOnly };

export type TemaTexto = string | string[];
export type Condicion = Record<string, unknown>;
export type Condiciones = Condicion | Condicion[];

export interface TemaColores {
  acento: string; // "#rrggbb"
  acentoText?: string; // any CSS colour
  acentoDefaultClaro?: string; // "#rrggbb"
  acentoDefaultOscuro?: string; // "#rrggbb"
}

// A colour the schedule editor offers, with style values that replace the
// story's own while a slot of that colour is active.
export type PaletaEntry = string | { color: string; css?: Record<string, string>; cssDark?: Record<string, string> };

export interface ObjetoCompilado {
  id: string;
  icono?: string;
  arte?: string;
  arteIso?: string;
  nombre: string;
  otorga: Condiciones;
  // List additions of the journey's text generator once the object is earned.
  desbloquea?: unknown;
}

export interface AnclaCaminoCompilada {
  nodo: number; // 0-based position on the path
  requiere: string[];
  arte?: string;
  nombre: string;
  relato: string;
  desbloquea?: unknown;
}

export interface CaminoCompilado {
  id: string;
  nombre: string;
  descripcion?: string;
  icono?: string;
  arte?: string;
  anclas: AnclaCaminoCompilada[];
  desbloquea?: unknown;
}

// One fixed node of the journey, in anchor order.
export interface AnclaCompilada {
  nodo: number; // 0-based position
  requiere: string[];
  arte?: string;
  nombre: string;
  relato: string;
  desbloquea?: unknown;
  bifurca?: CaminoCompilado[];
  invitaAjustes?: boolean;
}

export interface LogroCompilado {
  icon?: unknown;
  label: string;
  grupo?: unknown;
  regla?: unknown;
}

export interface OpcionCompilada {
  id: string;
  nombre: string;
  arte?: string;
}

export interface VariableCompilada {
  id: string;
  nombre: string;
  desc?: string;
  opciones: OpcionCompilada[];
}

export interface TemaCompilado {
  id: string;
  nombre: string;
  esquema: 'claro' | 'oscuro' | 'auto';
  paletaHorarios?: PaletaEntry[];
  vocabulario: Record<string, TemaTexto>;
  // The language whose texts were compiled.
  idiomaTextos: string;
  colores: TemaColores;
  // Style maps of the light and the dark scheme: each key becomes "--tema-" + key.
  css?: Record<string, string>;
  cssDark?: Record<string, string>;
  animaciones?: string;
  iconos?: Partial<Record<'inicio' | 'tareas' | 'eventos' | 'cronica' | 'ajustes', string>>;
  energiaIconos?: Partial<Record<string, string>>;
  viajeIconos?: Partial<Record<'aqui' | 'niebla', string>>;
  objetoGenerico?: unknown;
  escena?: Record<string, unknown>;
  clima?: Record<string, unknown>[];
  objetos: ObjetoCompilado[];
  // The journey's anchors; the generator walks them with `gen` and `objetos`.
  viaje: AnclaCompilada[];
  logros: Record<string, LogroCompilado>;
  gen?: unknown;
  variables: VariableCompilada[];
  // Set by the registry: imported from a file, installed as a package, and
  // an installed package's own files by name (data addresses).
  externo?: boolean;
  local?: boolean;
  assets?: Record<string, string>;
}

export type CompileResult = { ok: true; pack: TemaCompilado } | { ok: false; error: string };

export const ID_RULE = /^[a-z0-9_-]{2,32}$/;

const isId = (v: unknown): v is string => typeof v === 'string' && ID_RULE.test(v);
const isColor = isHexColor;
const isText = (v: unknown): v is string => typeof v === 'string';
const isNonEmptyText = (v: unknown): v is string => typeof v === 'string' && v !== '';
const isNumber = (v: unknown): v is number => typeof v === 'number';
const given = (v: unknown) => v !== undefined && v !== null;
const textOr = (v: unknown, fallback: string) => (isText(v) ? v : fallback);
const optionalText = (v: unknown) => (isText(v) ? v : undefined);

class Refused extends Error {}
function refuse(message: string): never {
  throw new Refused(message);
}

// --- Conditions ---

type Rule = (c: Condicion) => boolean;

const OTORGA: Record<string, Rule> = {
  nivel: (c) => isNumber(c.n) && c.n >= 1,
  logro: (c) => isNonEmptyText(c.id),
  fecha: (c) => isText(c.desde) && isText(c.hasta),
  azar: (c) => isNumber(c.prob),
  variable: (c) => isText(c.id) && isText(c.valor),
  camino: (c) => isNonEmptyText(c.id),
};

const APARECE: Record<string, Rule> = {
  nodo: (c) => isNumber(c.n) && (!given(c.hasta) || isNumber(c.hasta)),
  objeto: (c) => isText(c.id),
  logro: (c) => isText(c.id),
  fecha: OTORGA.fecha,
  azar: OTORGA.azar,
  variable: OTORGA.variable,
  modo: (c) => c.valor === 'claro' || c.valor === 'oscuro',
  hora: (c) => isNumber(c.desde) && isNumber(c.hasta),
  pasos: (c) => isNumber(c.n),
  avance: (c) => isNumber(c.desde) && isNumber(c.hasta),
  tipo_nodo: (c) => c.valor === 'ancla' || c.valor === 'procedural',
  camino: OTORGA.camino,
};

// A single condition counts as a list of one; all must be valid, and there
// must be at least one.
function conditionsValid(value: unknown, rules: Record<string, Rule>): boolean {
  const list = Array.isArray(value) ? value : isRecord(value) ? [value] : null;
  if (list === null || list.length === 0) return false;
  return list.every((c) => {
    if (!isRecord(c) || typeof c.por !== 'string') return false;
    const rule = ownEntry(rules, c.por);
    return rule !== undefined && rule(c);
  });
}

// --- Texts ---

interface ChosenTexts {
  texts: Record<string, unknown> | undefined;
  idioma: string;
  // The English texts, else the first language's: anchor names fall back to them.
  english: Record<string, unknown> | undefined;
}

function chooseTexts(textos: unknown, lang: string): ChosenTexts {
  if (!isRecord(textos)) return { texts: undefined, idioma: 'en', english: undefined };
  const keys = Object.keys(textos).filter((k) => given(textos[k]));
  const asRecord = (k: string | undefined) => {
    const v = k === undefined ? undefined : textos[k];
    return isRecord(v) ? v : undefined;
  };
  const idioma = keys.includes(lang) ? lang : keys.includes('en') ? 'en' : (keys[0] ?? 'en');
  const englishKey = keys.includes('en') ? 'en' : keys[0];
  return { texts: keys.length > 0 ? asRecord(idioma) : undefined, idioma, english: asRecord(englishKey) };
}

// The languages a pack's texts come in, in the pack's order.
export function packLanguages(pack: unknown): string[] {
  const textos = isRecord(pack) ? pack.textos : undefined;
  return isRecord(textos) ? Object.keys(textos) : [];
}

// --- Checks, in order; the first failure is the answer ---

function listOrNone(value: unknown, message: string): unknown[] {
  if (!given(value)) return [];
  if (!Array.isArray(value)) refuse(message);
  return value as unknown[];
}

function checkHeader(pack: unknown): Record<string, unknown> {
  if (!isRecord(pack) || pack.formato !== 1) refuse('Formato de tema no soportado (se esperaba formato: 1).');
  const p = pack as Record<string, unknown>;
  if (!isId(p.id)) refuse('El tema no tiene un id válido (a-z, 0-9, _ o -).');
  const colores = isRecord(p.colores) ? p.colores : {};
  if (!isColor(colores.acento)) refuse('El tema no define colores.acento (#rrggbb).');
  for (const key of ['acentoDefaultClaro', 'acentoDefaultOscuro']) {
    const v = colores[key];
    if (given(v) && v !== '' && !isColor(v)) refuse(`colores.${key} no es un color válido (#rrggbb).`);
  }
  return p;
}

function checkObjetos(objetos: unknown[]): Set<string> {
  const ids = new Set<string>();
  objetos.forEach((o, i) => {
    const id = isRecord(o) ? o.id : undefined;
    if (!isId(id)) refuse(`Objeto #${i + 1}: id inválido.`);
    if (!conditionsValid((o as Record<string, unknown>).otorga, OTORGA)) {
      refuse(
        `Objeto "${id}": otorga inválido (por nivel {n}, logro {id}, fecha {desde,hasta} o azar {prob} — "objeto"/"nodo" no aplican aquí).`,
      );
    }
    ids.add(id as string);
  });
  return ids;
}

function checkRequiere(value: unknown, objetos: Set<string>, where: string, missing: (objeto: string) => string) {
  for (const objeto of listOrNone(value, `${where}: requiere debe ser una lista.`)) {
    if (typeof objeto !== 'string' || !objetos.has(objeto)) refuse(missing(String(objeto)));
  }
}

function checkAnclas(anclas: unknown[], objetos: Set<string>) {
  anclas.forEach((a, i) => {
    const n = i + 1;
    if (!isRecord(a)) refuse(`Ancla #${n}: debe ser un objeto.`);
    const ancla = a as Record<string, unknown>;
    checkRequiere(
      ancla.requiere,
      objetos,
      `Ancla #${n}`,
      (o) => `Ancla #${n}: requiere el objeto "${o}", que no existe.`,
    );
    listOrNone(ancla.bifurca, `Ancla #${n}: bifurca debe ser una lista.`).forEach((c, k) => {
      const camino = isRecord(c) ? c : {};
      if (!isId(camino.id)) refuse(`Ancla #${n}, camino #${k + 1}: id inválido.`);
      const id = camino.id as string;
      if (!Array.isArray(camino.anclas)) refuse(`Ancla #${n}, camino "${id}": falta la lista anclas.`);
      (camino.anclas as unknown[]).forEach((pa, j) => {
        const where = `Ancla #${n}, camino "${id}" #${j + 1}`;
        if (!isRecord(pa)) refuse(`${where}: debe ser un objeto.`);
        checkRequiere(pa.requiere, objetos, where, (o) => `${where}: requiere el objeto "${o}", que no existe.`);
      });
    });
  });
}

function checkGen(texts: Record<string, unknown>) {
  if (!given(texts.gen)) return;
  const gen = isRecord(texts.gen) ? texts.gen : {};
  const patrones = (part: unknown) => (isRecord(part) ? part.patrones : undefined);
  const filled = (v: unknown) => Array.isArray(v) && v.length > 0;
  if (!filled(patrones(gen.nombre)) || !filled(patrones(gen.relato))) {
    refuse('gen debe traer nombre.patrones y relato.patrones (o omitirse).');
  }
}

function checkEscena(escena: unknown) {
  if (!given(escena)) return;
  if (!isRecord(escena)) refuse('escena debe ser un objeto.');
  for (const item of listOrNone(
    (escena as Record<string, unknown>).composerColor,
    'composerColor debe ser una lista.',
  )) {
    const cc = isRecord(item) ? item : {};
    if (!isNonEmptyText(cc.color)) refuse('composerColor: falta color.');
    if (!conditionsValid(cc.aparece, APARECE)) refuse(`composerColor "${cc.color}": aparece inválido.`);
  }
}

function checkClima(clima: unknown[]) {
  for (const item of clima) {
    const c = isRecord(item) ? item : {};
    if (!isId(c.id)) refuse('Clima: id inválido.');
    if (!isNonEmptyText(c.tile)) refuse(`Clima "${c.id}": falta tile.`);
    if (!conditionsValid(c.aparece, APARECE)) refuse(`Clima "${c.id}": aparece inválido.`);
  }
}

function checkLogros(logros: unknown) {
  if (!given(logros)) return;
  if (!isRecord(logros)) refuse('logros debe ser un objeto.');
  for (const [id, def] of Object.entries(logros as Record<string, unknown>)) {
    if (!isId(id)) refuse(`Logro "${id}": id inválido.`);
    if (!isRecord(def)) refuse(`Logro "${id}": debe ser un objeto.`);
  }
}

// A variable and its options are chosen by id, and each is shown as one
// entry of a list: a repeated id is refused.
function checkVariables(variables: unknown[]) {
  const seen = new Set<string>();
  for (const item of variables) {
    const v = isRecord(item) ? item : {};
    if (!isId(v.id)) refuse('Variable: id inválido.');
    if (seen.has(v.id)) refuse(`Variable "${v.id}": id repetido.`);
    seen.add(v.id);
    if (!given(v.opciones) || (Array.isArray(v.opciones) && v.opciones.length === 0)) {
      refuse(`Variable "${v.id}": necesita al menos una opción.`);
    }
    const options = new Set<string>();
    for (const opcion of listOrNone(v.opciones, `Variable "${v.id}": opciones debe ser una lista.`)) {
      const id = isRecord(opcion) ? opcion.id : undefined;
      if (!isId(id)) refuse(`Variable "${v.id}": opción con id inválido.`);
      if (options.has(id)) refuse(`Variable "${v.id}": opción repetida ("${id}").`);
      options.add(id);
    }
  }
}

// --- Compiled record ---

const chapter = (position: number) => `Capítulo ${position}`;
const stringList = (v: unknown): string[] => (Array.isArray(v) ? v.filter(isText) : []);

function compilePaleta(value: unknown): PaletaEntry[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const out: PaletaEntry[] = [];
  for (const item of value) {
    if (isColor(item)) out.push(item);
    else if (isRecord(item) && isColor(item.color)) {
      out.push({
        color: item.color,
        css: item.css as Record<string, string>,
        cssDark: item.cssDark as Record<string, string>,
      });
    }
  }
  return out;
}

const field = (record: unknown, key: string): unknown => (isRecord(record) ? ownEntry(record, key) : undefined);
const at = (list: unknown, i: number): unknown => (Array.isArray(list) ? list[i] : undefined);

function compileCamino(source: Record<string, unknown>, texts: unknown, k: number): CaminoCompilado {
  const id = source.id as string;
  // The texts of a path come by its position or keyed by its id.
  const own = Array.isArray(texts) ? texts[k] : field(texts, id);
  return {
    id,
    nombre: textOr(field(own, 'nombre'), id),
    descripcion: optionalText(field(own, 'descripcion')),
    icono: optionalText(source.icono),
    arte: optionalText(source.arte),
    anclas: (source.anclas as unknown[]).map((pa, j) => {
      const t = at(field(own, 'anclas'), j);
      return {
        nodo: j,
        requiere: stringList(field(pa, 'requiere')),
        arte: optionalText(field(pa, 'arte')),
        nombre: textOr(field(t, 'nombre'), chapter(j + 1)),
        relato: textOr(field(t, 'relato'), ''),
        desbloquea: field(t, 'desbloquea'),
      };
    }),
    desbloquea: field(own, 'desbloquea'),
  };
}

function compileViaje(anclas: unknown[], chosen: ChosenTexts): AnclaCompilada[] {
  const textos = field(chosen.texts, 'anclas');
  const english = field(chosen.english, 'anclas');
  return anclas.map((a, i) => {
    const t = at(textos, i);
    const nombre = field(t, 'nombre');
    const ancla: AnclaCompilada = {
      nodo: i,
      requiere: stringList(field(a, 'requiere')),
      arte: optionalText(field(a, 'arte')),
      nombre: isText(nombre) ? nombre : textOr(field(at(english, i), 'nombre'), chapter(i + 1)),
      relato: textOr(field(t, 'relato'), ''),
      desbloquea: field(t, 'desbloquea'),
    };
    const bifurca = field(a, 'bifurca');
    if (Array.isArray(bifurca)) {
      ancla.bifurca = bifurca.map((c, k) => compileCamino(c as Record<string, unknown>, field(t, 'bifurca'), k));
    }
    const invita = field(a, 'invitaAjustes');
    if (invita !== undefined) ancla.invitaAjustes = invita === true;
    return ancla;
  });
}

function compile(
  p: Record<string, unknown>,
  chosen: ChosenTexts,
  objetos: unknown[],
  anclas: unknown[],
  variables: unknown[],
): TemaCompilado {
  const texts = chosen.texts as Record<string, unknown>;
  const names = field(texts, 'objetos');
  const unlocks = field(texts, 'desbloqueos');
  const logroNames = field(texts, 'logros');
  const variableTexts = field(texts, 'variables');
  const logros: Record<string, LogroCompilado> = {};
  for (const [id, def] of Object.entries(isRecord(p.logros) ? p.logros : {})) {
    const d = def as Record<string, unknown>;
    setOwn(logros, id, { icon: d.icon, label: textOr(field(logroNames, id), id), grupo: d.grupo, regla: d.regla });
  }
  const vocabulario = field(texts, 'vocabulario');
  return {
    id: p.id as string,
    nombre: texts.nombre as string,
    esquema: p.esquema === 'oscuro' || p.esquema === 'claro' ? p.esquema : 'auto',
    paletaHorarios: compilePaleta(p.paletaHorarios),
    vocabulario: isRecord(vocabulario) ? (vocabulario as Record<string, TemaTexto>) : {},
    idiomaTextos: chosen.idioma,
    colores: p.colores as unknown as TemaColores,
    css: p.css as Record<string, string> | undefined,
    cssDark: p.cssDark as Record<string, string> | undefined,
    animaciones: p.animaciones as string | undefined,
    iconos: p.iconos as TemaCompilado['iconos'],
    energiaIconos: p.energiaIconos as TemaCompilado['energiaIconos'],
    viajeIconos: p.viajeIconos as TemaCompilado['viajeIconos'],
    objetoGenerico: p.objetoGenerico,
    escena: p.escena as Record<string, unknown> | undefined,
    clima: p.clima as Record<string, unknown>[] | undefined,
    objetos: objetos.map((item) => {
      const o = item as Record<string, unknown>;
      const id = o.id as string;
      return {
        id,
        icono: optionalText(o.icono),
        arte: optionalText(o.arte),
        arteIso: optionalText(o.arteIso),
        nombre: textOr(field(names, id), id),
        otorga: o.otorga as Condiciones,
        desbloquea: field(unlocks, id),
      };
    }),
    viaje: compileViaje(anclas, chosen),
    logros,
    gen: texts.gen,
    variables: variables.map((item) => {
      const v = item as Record<string, unknown>;
      const id = v.id as string;
      const t = field(variableTexts, id);
      const optionNames = field(t, 'opciones');
      return {
        id,
        nombre: textOr(field(t, 'nombre'), id),
        desc: optionalText(field(t, 'desc')),
        opciones: (v.opciones as Record<string, unknown>[]).map((o) => ({
          id: o.id as string,
          nombre: textOr(field(optionNames, o.id as string), o.id as string),
          arte: optionalText(o.arte),
        })),
      };
    }),
  };
}

// The pack checked and compiled for one language (the caller passes the
// interface's). Pure: reads nothing else and changes nothing.
export function compileTemaPack(pack: unknown, lang: string): CompileResult {
  try {
    const p = checkHeader(pack);
    const chosen = chooseTexts(p.textos, lang);
    if (!chosen.texts || !isNonEmptyText(chosen.texts.nombre))
      refuse('El tema no trae textos (al menos un idioma con nombre).');
    const objetos = listOrNone(p.objetos, 'objetos debe ser una lista.');
    const objetoIds = checkObjetos(objetos);
    const anclas = listOrNone(p.anclas, 'anclas debe ser una lista.');
    checkAnclas(anclas, objetoIds);
    checkGen(chosen.texts as Record<string, unknown>);
    if (given(p.animaciones) && p.animaciones !== '' && !(isText(p.animaciones) && isKeyframesOnly(p.animaciones))) {
      refuse('animaciones solo puede contener bloques @keyframes (nada de selectores).');
    }
    checkEscena(p.escena);
    checkClima(listOrNone(p.clima, 'clima debe ser una lista.'));
    checkLogros(p.logros);
    const variables = listOrNone(p.variables, 'variables debe ser una lista.');
    checkVariables(variables);
    return { ok: true, pack: compile(p, chosen, objetos, anclas, variables) };
  } catch (e) {
    if (e instanceof Refused) return { ok: false, error: e.message };
    throw e;
  }
}
