// The zen garden: a Japanese garden that the user builds piece by piece, one
// corner for every anchor reached on the journey. This is the part of the
// pack that every language shares; the words are in ./texts/.

import type { AnclaTextos, GenTextos, PackTextos, Texto } from '../types';
import {
  BUDA,
  DIBUJO,
  ENERGIA,
  EVENTOS,
  FRANJA_MASK,
  HOJAS,
  ICONOS,
  LLAMA_MASK,
  ONDAS,
  SCENE,
  VIAJE_ICONOS,
} from './art';
import { JARDIN_IDENTIDAD } from './identity';

const nivel = (n: number) => ({ por: 'nivel', n });
const conLogro = (id: string) => ({ por: 'logro', id });

const d = DIBUJO;
const OBJETOS = [
  { id: 'semilla', icono: '🌱', otorga: nivel(2) },
  { id: 'piedra_fundacional', arte: d.piedra, otorga: conLogro('piedra_fundacional_logro') },
  { id: 'regadera', icono: '💧', otorga: nivel(3) },
  { id: 'rastrillo_bambu', icono: '🧹', otorga: nivel(5) },
  { id: 'musgo', icono: '🍃', otorga: conLogro('musgo_logro') },
  { id: 'campanilla_viento', icono: '🎐', otorga: conLogro('campanilla_racha') },
  { id: 'bambu_brote', arte: d.bambu, otorga: nivel(7) },
  // Earned with the achievement of the same id.
  { id: 'te_verde', icono: '🍵', otorga: conLogro('te_verde') },
  { id: 'abanico_papel', icono: '🪭', otorga: nivel(10) },
  { id: 'koi_naranja', icono: '🐟', otorga: conLogro('koi_logro') },
  { id: 'farolillo', arte: d.farol, otorga: nivel(12) },
  { id: 'flor_loto', icono: '🪷', otorga: conLogro('flor_de_loto') },
  { id: 'mariposa', icono: '🦋', otorga: conLogro('mariposa_logro') },
  { id: 'hoja_arce', arte: d.hoja, otorga: nivel(15) },
  { id: 'bonsai_pequeno', arte: d.bonsai, otorga: conLogro('bonsai_racha') },
  { id: 'piedra_equilibrio', icono: '🪨', otorga: nivel(18) },
  { id: 'luna_llena', icono: '🌙', otorga: conLogro('luna_logro') },
  { id: 'sombrilla_papel', icono: '☂️', otorga: nivel(20) },
  { id: 'grulla_papel', icono: '🕊️', otorga: conLogro('grulla_papel_logro') },
  { id: 'vela_toro', icono: '🕯️', otorga: conLogro('vela_racha') },
  { id: 'jade', icono: '💚', otorga: nivel(22) },
  { id: 'daruma', icono: '🎎', otorga: conLogro('daruma_logro') },
  { id: 'puente_rojo', arte: d.puente, otorga: nivel(25) },
  { id: 'estanque_reflejo', arte: d.estanque, otorga: conLogro('estanque_logro') },
  { id: 'grulla_dorada', icono: '🦢', otorga: conLogro('grulla_dorada_logro') },
  { id: 'sakura', icono: '🌸', otorga: conLogro('sakura_racha') },
  { id: 'buda', arte: BUDA, otorga: conLogro('maestro_zen') },
] as const;

type ObjetoId = (typeof OBJETOS)[number]['id'];

// Twelve anchors and no fork. The founding stone waits for the first
// objective finished in the garden.
const ANCLAS = [
  { requiere: [], arte: d.puerta }, // The bare plot
  { requiere: ['piedra_fundacional'], arte: d.piedra },
  { requiere: [], arte: d.piedra },
  { requiere: [], arte: d.estanque },
  { requiere: [], arte: d.puente },
  { requiere: ['musgo'], arte: d.hoja },
  { requiere: ['bambu_brote'], arte: d.bambu },
  { requiere: [], arte: d.estanque },
  { requiere: ['bonsai_pequeno'], arte: d.bonsai },
  { requiere: ['farolillo'], arte: d.farol },
  { requiere: [], arte: d.hoja },
  { requiere: [], arte: d.farol }, // The finished garden
] satisfies { requiere: ObjetoId[]; arte: string }[];

const contador = (c: string, n: number) => ({ tipo: 'contador_historia', contador: c, n });
const minutos = (m: number) => ({ tipo: 'minutos_sesion', minutos: m });
const clic = (eventId: string) => ({ tipo: 'click_evento', eventId });

const LOGROS = {
  te_verde: { icon: '🍵', grupo: 'concentraciones', regla: minutos(15) },
  grulla_papel_logro: { icon: '🐉', grupo: 'concentraciones', regla: minutos(30) },
  flor_de_loto: { icon: '🪷', grupo: 'concentraciones', regla: minutos(50) },
  maestro_zen: { icon: '🥋', grupo: 'concentraciones', regla: minutos(90) },
  brote_bambu: { icon: '🌱', grupo: 'tareas', regla: { tipo: 'tareas_hoy', tareas: 1 } },
  sendero_bambu: { icon: '🎋', grupo: 'tareas', regla: { tipo: 'tareas_hoy', tareas: 5 } },
  ondas_agua: { icon: '🌊', grupo: 'tareas', regla: { tipo: 'ambitos_diferentes_hoy', ambitos: 2 } },
  piedras_equilibrio: { icon: '🪨', grupo: 'tareas', regla: { tipo: 'ambitos_diferentes_hoy', ambitos: 3 } },
  linterna_piedra: { icon: '🏮', grupo: 'notas', regla: { tipo: 'notas_hoy', notas: 1 } },
  rastrillar_arena: { icon: '🧹', grupo: 'notas', regla: { tipo: 'notas_hoy', notas: 3 } },
  // Either bird.
  click_pajaro: { icon: '🐦', grupo: 'eventos', regla: clic('pajaro') },
  click_mariposa: { icon: '🦋', grupo: 'eventos', regla: clic('mariposa') },
  click_arce: { icon: '🍁', grupo: 'eventos', regla: clic('hoja_arce_vuelo') },
  click_sakura: { icon: '🌸', grupo: 'eventos', regla: clic('sakura_vuelo') },
  piedra_fundacional_logro: { icon: '🪨', grupo: 'misiones', regla: contador('c_mision', 1) },
  musgo_logro: { icon: '🍃', grupo: 'misiones', regla: contador('c_mision', 10) },
  campanilla_racha: { icon: '🎐', grupo: 'racha', regla: contador('best_streak', 3) },
  koi_logro: { icon: '🐟', grupo: 'tareas', regla: contador('c_task', 10) },
  bonsai_racha: { icon: '🌳', grupo: 'racha', regla: contador('best_streak', 7) },
  luna_logro: { icon: '🌙', grupo: 'tareas', regla: contador('c_task', 50) },
  vela_racha: { icon: '🕯️', grupo: 'racha', regla: contador('best_streak', 14) },
  daruma_logro: { icon: '🎎', grupo: 'misiones', regla: contador('c_mision', 25) },
  estanque_logro: { icon: '🏞️', grupo: 'tareas', regla: contador('c_task', 100) },
  grulla_dorada_logro: { icon: '🦢', grupo: 'concentraciones', regla: contador('c_session', 250) },
  sakura_racha: { icon: '🌸', grupo: 'racha', regla: contador('best_streak', 30) },
  mariposa_logro: { icon: '🦋', grupo: 'eventos', regla: contador('c_event', 10) },
  primera_brisa: { icon: '🌤️', grupo: 'animo', regla: contador('c_animo', 1) },
  brisas_10: { icon: '🍃', grupo: 'animo', regla: contador('c_animo', 10) },
  brisas_25: { icon: '🌸', grupo: 'animo', regla: contador('c_animo', 25) },
};

type LogroId = keyof typeof LOGROS;

// --- Scene ---

// From the n-th anchor reached on: the garden keeps every corner it gains.
const desde = (n: number) => ({ por: 'nodo', n });
const conObjeto = (id: ObjetoId) => ({ por: 'objeto', id });

const s = SCENE;
const PIEZAS = [
  { id: 'base', arte: s.base, x: 960, y: 660, w: 1728, h: 1188, z: 0, aparece: desde(0) },
  { id: 'puerta', arte: s.puerta, x: 580, y: 330, w: 432, h: 486, z: 1, aparece: desde(1) },
  { id: 'piedra1', arte: s.piedra, x: 560, y: 600, w: 135, h: 324, z: 3, aparece: desde(2) },
  { id: 'piedra2', arte: s.piedra, x: 1320, y: 625, w: 189, h: 162, z: 3, aparece: desde(3) },
  { id: 'estanque1', arte: s.estanque, x: 1170, y: 530, w: 504, h: 336, z: 2, aparece: desde(4) },
  { id: 'puente', arte: s.puente, x: 928, y: 558, w: 486, h: 324, z: 4, aparece: desde(5) },
  { id: 'musgo', arte: s.musgo, x: 1250, y: 485, w: 315, h: 180, z: 1, aparece: desde(6) },
  { id: 'bambu', arte: s.bambu, x: 969, y: 907, w: 375, h: 750, z: 1, aparece: desde(7) },
  { id: 'koi', arte: s.koi, x: 1190, y: 530, w: 180, h: 120, z: 3, aparece: desde(8) },
  { id: 'bonsai', arte: s.bonsai, x: 1050, y: 265, w: 198, h: 198, z: 5, aparece: desde(9) },
  { id: 'farol1', arte: s.farol, x: 1160, y: 300, w: 108, h: 234, z: 5, aparece: desde(10) },
  { id: 'estaciones', arte: s.estaciones, x: 1578, y: 434, w: 480, h: 600, z: 12, aparece: desde(11) },
  { id: 'farol2', arte: s.farol, x: 485, y: 711, w: 108, h: 234, z: 7, aparece: desde(12) },
  { id: 'jizo', arte: s.jizo, x: 1366, y: 458, w: 70, h: 70, z: 4, aparece: desde(10) },
  // The lotus floats on the pond, so it waits for the pond as well.
  {
    id: 'flor_loto_pieza',
    arte: s.loto,
    x: 1118,
    y: 485,
    w: 90,
    h: 90,
    z: 3,
    aparece: [conObjeto('flor_loto'), desde(4)],
  },
  { id: 'buda_pieza', arte: s.buda, x: 1220, y: 386, w: 110, h: 110, z: 6, aparece: conObjeto('buda') },
];

const e = EVENTOS;
const EVENTOS_ESCENA = [
  { id: 'pajaro1', arte: e.pajaro1, entra: 'vuelo', peso: 1 },
  { id: 'pajaro2', arte: e.pajaro2, entra: 'vuelo', peso: 1 },
  { id: 'mariposa', arte: e.mariposa, entra: 'vuelo', efecto: 'multicolor', peso: 1, aparece: conObjeto('mariposa') },
  { id: 'hoja_arce_vuelo', arte: e.hojaArce, entra: 'vueloerr', peso: 1, aparece: conObjeto('hoja_arce') },
  { id: 'sakura_vuelo', arte: e.sakura, entra: 'vueloerr', peso: 1, aparece: conObjeto('sakura') },
  { id: 'grulla_papel_vuelo', arte: e.grulla, entra: 'vueloerr', peso: 1, aparece: conObjeto('grulla_papel') },
];

// Autumn leaves fall on about a third of the days from September to November.
const CLIMA = [
  {
    id: 'hojas_cayendo',
    tile: HOJAS.tile,
    tileDark: HOJAS.tileDark,
    duracion: 12,
    opacity: 0.35,
    aparece: [
      { por: 'fecha', desde: '09-01', hasta: '11-30' },
      { por: 'azar', prob: 0.35 },
    ],
  },
];

// --- Styles ---

// The schedule band is a bamboo thicket at the top left; the glow above the
// composer is a stone lantern.
const FORMAS = {
  'franja-mask': FRANJA_MASK,
  'franja-top': '6px',
  'franja-left': '8px',
  'franja-bottom': 'auto',
  'franja-width': '304px',
  'franja-height': '200px',
  'franja-z': '-1',
};
const LLAMA = {
  'llama-mask': LLAMA_MASK,
  'llama-width': '200px',
  'llama-height': '300px',
  'llama-anim': 'farol_brillo',
  'llama-duracion': '3.6s',
};

// Both schemes set the same keys.
const CSS = {
  suave: '#eef3ea',
  borde: '#cddcc9',
  'fondo-app': '#f4efdf',
  primario: '#c98a4b',
  inter: '#3f7d6b',
  'inter-suave': '#e6f2ee',
  'inter-texto': '#245b4c',
  limpio: '#5b8266',
  texto: '#1a1a1a',
  'texto-sec': '#6b6558',
  fondo: ONDAS.claro,
  'franja-idle': '#5b8266',
  'toggle-on': '#5b8266',
  ...FORMAS,
  'franja-opacity': '0.35',
  'llama-idle': '#b08968',
  ...LLAMA,
  'llama-opacity': '0.16',
};

const CSS_DARK: Record<keyof typeof CSS, string> = {
  suave: '#1f2b23',
  borde: '#375041',
  'fondo-app': '#141a15',
  primario: '#d99a5e',
  inter: '#5fa792',
  'inter-suave': '#16302a',
  'inter-texto': '#8fd6c0',
  limpio: '#5fa792',
  texto: '#f0f0ee',
  'texto-sec': '#9aa89e',
  fondo: ONDAS.oscuro,
  'franja-idle': '#d99a5e',
  'toggle-on': '#5fa792',
  ...FORMAS,
  'franja-opacity': '0.4',
  'llama-idle': '#e0c9a6',
  ...LLAMA,
  'llama-opacity': '0.18',
};

// The lantern breathes: half as bright again and a touch larger at the middle
// of each cycle. `scale` rather than a transform, which would replace the
// layer's own centring.
const ANIMACIONES =
  '@keyframes farol_brillo {' +
  ' 0%, 100% { opacity: var(--tema-llama-opacity, 0.5); scale: 1; }' +
  ' 50% { opacity: calc(var(--tema-llama-opacity, 0.5) * 1.55); scale: 1.03; }' +
  ' }';

// The schedule colours offered to the user; the first brings its own blues.
const PALETA = [
  {
    color: '#3b5bdb',
    css: { primario: '#3b5bdb', inter: '#4a6fa5' },
    cssDark: { primario: '#5c7cfa', inter: '#7096d1' },
  },
  '#a6337a',
  '#b23a48',
  '#4a6fa5',
  '#7d5ba6',
  '#0f766e',
  '#d97742',
  '#c9a227',
  '#b33f62',
];

// Everything but the texts.
export const JARDIN_ESTRUCTURA = {
  formato: 1,
  id: JARDIN_IDENTIDAD.id,
  colores: JARDIN_IDENTIDAD.colores,
  paletaHorarios: PALETA,
  css: CSS,
  cssDark: CSS_DARK,
  animaciones: ANIMACIONES,
  iconos: ICONOS,
  energiaIconos: ENERGIA,
  viajeIconos: VIAJE_ICONOS,
  objetos: OBJETOS,
  anclas: ANCLAS,
  escena: { ancho: 1920, alto: 1140, piezas: PIEZAS, eventos: EVENTOS_ESCENA },
  clima: CLIMA,
  logros: LOGROS,
};

// --- The shape of one language's texts ---

// The English module is the model (./texts/en.ts); the other languages'
// shape follows its keys and lives beside the texts (./texts/shape.ts), so
// that this module needs none of them.

// The words that are lists of variants, each list at its size.
type Variantes<N extends number, T extends string[] = []> = T['length'] extends N ? T : Variantes<N, [...T, string]>;
export type VocabularioListas = {
  elige: Variantes<3>;
  disponible: Variantes<6>;
  cap_ph_bandeja: Variantes<4>;
  cap_ph_evento: Variantes<2>;
  cap_ph_nota: Variantes<2>;
  cap_ph_inicio: Variantes<6>;
  cap_ph_nombre_evento: Variantes<1>;
  cap_ph_sesion: Variantes<1>;
};
// The objects whose lines join the journey's texts while they are held: one
// opening and one closing sentence each.
type ObjetoConLineas = 'musgo' | 'campanilla_viento' | 'bambu_brote' | 'sakura';
type Lineas = { apertura: [string]; cierre: [string] };

// The procedural texts' lists: one set of names in English, German,
// Japanese and Korean, names by grammatical gender in Spanish, Portuguese
// and French, so that an article and an adjective always agree.
export type ListasNombre = 'lugar' | 'adj' | 'cosa';
export type ListasNombrePorGenero = 'lugarM' | 'lugarF' | 'adjM' | 'adjF' | 'cosa';
type ListasRelato = 'apertura' | 'cierre' | 'momento';

export interface JardinTextosBase<Vocabulario extends Record<string, Texto>, Nombre extends string> extends PackTextos {
  vocabulario: Vocabulario;
  objetos: Record<ObjetoId, string>;
  desbloqueos: Record<ObjetoConLineas, Lineas>;
  logros: Record<LogroId, string>;
  // Twelve anchors; the last one adds one closing sentence to the walk.
  anclas: AnclaTextos[];
  gen: GenTextos<Nombre, ListasRelato>;
}

// The English module, the model, is checked against this shape with keys of
// its own choosing; the other languages follow its keys.
export type JardinTextosModelo = JardinTextosBase<Record<string, Texto> & VocabularioListas, ListasNombre>;
