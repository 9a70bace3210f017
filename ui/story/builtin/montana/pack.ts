// The mountain trail, the default story: a hiker walks across an animated
// landscape, earning trail gear on the way up to the summit camp. This is the
// part of the pack that every language shares; the words are in ./texts/.

import type { AnclaTextos, GenTextos, PackTextos, Texto, VariableTextos } from '../types';
import {
  ANCLA_ARTE,
  BANDS,
  BANDS_NOCHE,
  ENERGIA,
  ESTRELLAS,
  EVENTOS,
  FRANJA_MASK,
  HIKER,
  ICONOS,
  OBJETO_ARTE,
  SCENE,
} from './art';
import { MONTANA_IDENTIDAD } from './identity';

const nivel = (n: number) => ({ por: 'nivel', n });
const conLogro = (id: string) => ({ por: 'logro', id });

// Scene conditions.
const claro = { por: 'modo', valor: 'claro' };
const oscuro = { por: 'modo', valor: 'oscuro' };
const enAncla = { por: 'tipo_nodo', valor: 'ancla' };
const caminando = { por: 'tipo_nodo', valor: 'procedural' };
const desdeInicio = { por: 'nodo', n: 1 };
// Standing at exactly the n-th anchor reached (the fork path's counts too).
const soloNodo = (n: number) => ({ por: 'nodo', n, hasta: n });

const OBJETOS = [
  { id: 'canteen', icono: '💧', otorga: nivel(1) },
  { id: 'compass', icono: '🧭', otorga: nivel(2) },
  { id: 'boots', icono: '🥾', otorga: nivel(4) },
  { id: 'whistle', arte: OBJETO_ARTE.whistle, otorga: nivel(6) },
  { id: 'map', icono: '🗺️', otorga: conLogro('map_streak') },
  { id: 'rope', icono: '🪢', otorga: nivel(8) },
  { id: 'flashlight', icono: '🔦', otorga: conLogro('flashlight_tasks') },
  { id: 'firstaid', icono: '🩹', otorga: nivel(10) },
  { id: 'hat', icono: '👒', otorga: nivel(12) },
  { id: 'walkingstick', arte: OBJETO_ARTE.walkingstick, otorga: conLogro('stick_sessions') },
  { id: 'binoculars', icono: '🔭', otorga: nivel(14) },
  { id: 'badge', icono: '🎖️', otorga: conLogro('badge_missions') },
  { id: 'firewood', icono: '🪵', otorga: nivel(16) },
  { id: 'sleepingbag', arte: OBJETO_ARTE.sleepingbag, otorga: nivel(18) },
  { id: 'gloves', icono: '🧤', otorga: conLogro('gloves_streak') },
  { id: 'snack', icono: '🍫', otorga: nivel(20) },
] as const;

type ObjetoId = (typeof OBJETOS)[number]['id'];

// The fork at the rushing creek: wade through or hop the stones; either way
// the trail meets again at the steep climb.
export const FORK_ANCHOR = 9;
const BIFURCA = [
  { id: 'creek', icono: '🌊', anclas: [{ requiere: [] }] },
  { id: 'rocks', icono: '🪨', anclas: [{ requiere: [] }] },
] as const;

const a = ANCLA_ARTE;
const ANCLAS = [
  { requiere: [], arte: a.signpost }, // The Trailhead
  { requiere: ['canteen'], arte: a.pine },
  { requiere: [], arte: a.boulder },
  { requiere: ['compass'], arte: a.signpost },
  { requiere: [], arte: a.pine },
  { requiere: ['boots'], arte: a.boulder },
  { requiere: [], arte: a.bridge },
  { requiere: ['whistle'], arte: a.cabin },
  { requiere: [], arte: a.pine },
  { requiere: [], arte: a.boulder, bifurca: BIFURCA }, // The Rushing Creek
  { requiere: ['rope'], arte: a.bridge },
  { requiere: [], arte: a.tent },
  { requiere: ['map'], arte: a.signpost },
  { requiere: [], arte: a.pine },
  { requiere: ['flashlight'], arte: a.cabin },
  { requiere: [], arte: a.boulder },
  { requiere: ['firstaid'], arte: a.tent },
  { requiere: [], arte: a.bridge },
  { requiere: ['hat', 'binoculars'], arte: a.cabin },
  { requiere: ['badge', 'sleepingbag'], arte: a.cabin }, // Summit Camp
] satisfies { requiere: ObjetoId[]; arte: string; bifurca?: unknown }[];

// An appearance is shown by its first walking frame, framed on the figure:
// the drawing leaves the figure a small part of the scene's square.
const onFigure = (drawing: string) => `${drawing}#svgView(viewBox(232,312,240,348))`;
const APARIENCIA = 'apariencia_personaje';
const VARIABLES = [
  {
    id: APARIENCIA,
    opciones: [
      { id: 'sendero', arte: onFigure(HIKER.sendero.walk[0]) },
      { id: 'bosque', arte: onFigure(HIKER.bosque.walk[0]) },
      { id: 'cielo', arte: onFigure(HIKER.cielo.walk[0]) },
    ],
  },
] as const;

type AparienciaId = (typeof VARIABLES)[0]['opciones'][number]['id'];

const contador = (c: string, n: number) => ({ tipo: 'contador_historia', contador: c, n });
const minutos = (m: number) => ({ tipo: 'minutos_sesion', minutos: m });
const clic = (eventId: string) => ({ tipo: 'click_evento', eventId });

const LOGROS = {
  map_streak: { icon: '🗺️', grupo: 'racha', regla: contador('best_streak', 3) },
  gloves_streak: { icon: '🧤', grupo: 'racha', regla: contador('best_streak', 7) },
  longstreak: { icon: '🏕️', grupo: 'racha', regla: contador('best_streak', 14) },
  flashlight_tasks: { icon: '🔦', grupo: 'tareas', regla: contador('c_task', 10) },
  tasks_50: { icon: '🥾', grupo: 'tareas', regla: contador('c_task', 50) },
  stick_sessions: { icon: '🧭', grupo: 'concentraciones', regla: contador('c_session', 10) },
  sessions_50: { icon: '⛺', grupo: 'concentraciones', regla: contador('c_session', 50) },
  badge_missions: { icon: '🎖️', grupo: 'misiones', regla: contador('c_mision', 10) },
  missions_25: { icon: '⛰️', grupo: 'misiones', regla: contador('c_mision', 25) },
  first_mission: { icon: '🥇', grupo: 'misiones', regla: contador('c_mision', 1) },
  events_10: { icon: '🐦', grupo: 'eventos', regla: contador('c_event', 10) },
  focus_15min: { icon: '🌤️', grupo: 'concentraciones', regla: minutos(15) },
  focus_50min: { icon: '🌄', grupo: 'concentraciones', regla: minutos(50) },
  click_eagle: { icon: '🦅', grupo: 'eventos', regla: clic('eagle') },
  click_deer: { icon: '🦌', grupo: 'eventos', regla: clic('deer') },
  first_mood: { icon: '🌄', grupo: 'animo', regla: contador('c_animo', 1) },
  mood_10: { icon: '🧭', grupo: 'animo', regla: contador('c_animo', 10) },
  mood_25: { icon: '⛺', grupo: 'animo', regla: contador('c_animo', 25) },
};

type LogroId = keyof typeof LOGROS;

// --- Scene ---

const band = (i: number, arte: string, z: number) => ({ arte, x: 500, y: i === 2 ? 192 : 200, w: 1000, h: 400, z });
const BAND_Z = [-5, -3, -2, -1];
const BAND_SCROLL = [140, 75, 40, 20];
const scroll = (duracion: number) => ({ dx: 1, dy: 0, duracion });
const wide = { x: 500, y: 200, w: 1000, h: 400 };

const BAND_PIECES = [
  ...BANDS.map((arte, i) => ({ id: `bg_layer_${i}_idle`, ...band(i, arte, BAND_Z[i]), aparece: [claro, enAncla] })),
  ...BANDS.map((arte, i) => ({
    id: `bg_layer_${i}_walk`,
    ...band(i, arte, BAND_Z[i]),
    scroll: scroll(BAND_SCROLL[i]),
    aparece: [claro, caminando],
  })),
  ...BANDS_NOCHE.map((arte, i) => ({ id: `bg_layer_${i}_noche_idle`, ...band(i, arte, BAND_Z[i]), aparece: [oscuro] })),
];

const s = SCENE;
// The sun and the moon share one arc across the sky.
const SKY_ARC = [
  { x: -40, y: 170 },
  { x: 500, y: 45 },
  { x: 1040, y: 170 },
];

const PIEZAS = [
  ...BAND_PIECES,
  {
    id: 'bg_rocky_slope_idle',
    arte: s.rockySlope,
    x: 500,
    y: 208,
    w: 1000,
    h: 400,
    z: -1.5,
    aparece: [soloNodo(2), claro, enAncla],
  },
  {
    id: 'bg_rocky_slope_walk',
    arte: s.rockySlope,
    x: 500,
    y: 208,
    w: 1000,
    h: 400,
    z: -1.5,
    scroll: scroll(40),
    aparece: [soloNodo(2), claro, caminando],
  },
  { id: 'bg_rocky_trail_idle', arte: s.rockyTrail, ...wide, z: -0.9, aparece: [soloNodo(3), claro, enAncla] },
  {
    id: 'bg_rocky_trail_walk',
    arte: s.rockyTrail,
    ...wide,
    z: -0.9,
    scroll: scroll(20),
    aparece: [soloNodo(3), claro, caminando],
  },
  { id: 'bg_rocky_trail_noche_idle', arte: s.rockyTrailNoche, ...wide, z: -0.9, aparece: [soloNodo(3), oscuro] },
  { id: 'bg_fork_trail_idle', arte: s.forkTrail, ...wide, z: -0.9, aparece: [soloNodo(4), enAncla] },
  { id: 'fork_pines_idle', arte: s.forkPines, ...wide, z: -1.8, aparece: [soloNodo(4), enAncla] },
  { id: 'fork_pines_noche_idle', arte: s.forkPines, ...wide, z: -1.8, aparece: [soloNodo(4), oscuro, caminando] },
  {
    id: 'fork_pines_walk',
    arte: s.forkPines,
    ...wide,
    z: -1.8,
    scroll: scroll(40),
    aparece: [soloNodo(4), claro, caminando],
  },
  { id: 'fork_sign', arte: s.forkSign, x: 750, y: 280, w: 100, h: 100, z: 2, aparece: [soloNodo(4), enAncla] },
  {
    id: 'bg_path_creek',
    arte: s.pathCreek,
    x: 500,
    y: 250,
    w: 800,
    h: 400,
    z: -1.2,
    scroll: scroll(60),
    aparece: [{ por: 'camino', id: 'creek' }, caminando],
  },
  {
    id: 'bg_path_rocks',
    arte: s.pathRocks,
    x: 500,
    y: 250,
    w: 800,
    h: 400,
    z: -1.2,
    scroll: scroll(60),
    aparece: [{ por: 'camino', id: 'rocks' }, caminando],
  },
  { id: 'pines_tall_idle', arte: s.pinesTall, ...wide, z: -1.8, aparece: [soloNodo(5), enAncla] },
  { id: 'pines_tall_noche_idle', arte: s.pinesTall, ...wide, z: -1.8, aparece: [soloNodo(5), oscuro, caminando] },
  {
    id: 'pines_tall_walk',
    arte: s.pinesTall,
    ...wide,
    z: -1.8,
    scroll: scroll(30),
    aparece: [soloNodo(5), claro, caminando],
  },
  { id: 'pines_giant_idle', arte: s.pinesGiant, ...wide, z: 8, aparece: [soloNodo(5), enAncla] },
  { id: 'mud_puddle_idle', arte: s.mudPuddle, x: 600, y: 340, w: 160, h: 60, z: -0.8, aparece: [soloNodo(6), enAncla] },
  {
    id: 'mud_puddle_walk',
    arte: s.mudPuddle,
    x: 600,
    y: 340,
    w: 160,
    h: 60,
    z: -0.8,
    // The hiker splashes through it on the way.
    obstaculoVivo: {
      ruta: [{ x: 600, y: 340 }],
      duracion: 1,
      modo: 'loop',
      tolerancia: 80,
      arteColision: [s.mudSplash],
    },
    aparece: [soloNodo(6), claro, caminando],
  },
  { id: 'prop_bridge', arte: s.propBridge, x: 550, y: 290, w: 180, h: 180, z: -0.5, aparece: [soloNodo(7), enAncla] },
  { id: 'prop_cabin', arte: s.propCabin, x: 700, y: 230, w: 180, h: 180, z: 2, aparece: [soloNodo(8), enAncla] },
  { id: 'prop_grove', arte: s.propGrove, x: 600, y: 260, w: 180, h: 180, z: 2, aparece: [soloNodo(9), enAncla] },
  { id: 'prop_creek', arte: s.propCreek, x: 550, y: 290, w: 200, h: 200, z: -0.5, aparece: [soloNodo(10), enAncla] },
  { id: 'prop_rope', arte: s.propRope, x: 650, y: 200, w: 180, h: 180, z: -1.5, aparece: [soloNodo(11), enAncla] },
  { id: 'prop_tent1', arte: s.propTent, x: 700, y: 240, w: 160, h: 160, z: 2, aparece: [soloNodo(12), enAncla] },
  {
    id: 'prop_lookout',
    arte: s.propLookout,
    x: 600,
    y: 220,
    w: 180,
    h: 180,
    z: -1.5,
    aparece: [soloNodo(13), enAncla],
  },
  { id: 'prop_meadow', arte: s.propMeadow, x: 650, y: 300, w: 180, h: 180, z: -0.5, aparece: [soloNodo(14), enAncla] },
  { id: 'prop_tunnel', arte: s.propTunnel, x: 700, y: 200, w: 200, h: 200, z: -1.5, aparece: [soloNodo(15), enAncla] },
  {
    id: 'prop_boulders',
    arte: s.propBoulders,
    x: 600,
    y: 280,
    w: 180,
    h: 180,
    z: -0.5,
    aparece: [soloNodo(16), enAncla],
  },
  { id: 'prop_firstaid', arte: s.propFirstaid, x: 700, y: 240, w: 150, h: 150, z: 2, aparece: [soloNodo(17), enAncla] },
  {
    id: 'prop_waterfall',
    arte: s.propWaterfall,
    x: 650,
    y: 180,
    w: 200,
    h: 200,
    z: -1.5,
    aparece: [soloNodo(18), enAncla],
  },
  { id: 'prop_eagle', arte: s.propEagle, x: 600, y: 160, w: 180, h: 180, z: -1.5, aparece: [soloNodo(19), enAncla] },
  { id: 'prop_summit', arte: s.propSummit, x: 650, y: 200, w: 220, h: 220, z: -1.5, aparece: [soloNodo(20), enAncla] },
  {
    id: 'sol',
    arte: s.sol,
    x: 500,
    y: 50,
    w: 64,
    h: 64,
    z: -6,
    celestial: { horaDesde: 6, horaHasta: 18 },
    ruta: SKY_ARC,
    aparece: [desdeInicio],
  },
  {
    id: 'luna',
    arte: s.luna,
    x: 500,
    y: 50,
    w: 56,
    h: 56,
    z: -6,
    celestial: { horaDesde: 18, horaHasta: 6 },
    ruta: SKY_ARC,
    aparece: [desdeInicio],
  },
  { id: 'fogata_halo', arte: s.fogataHalo, x: 400, y: 360, w: 160, h: 160, z: 5, aparece: [caminando, oscuro] },
  { id: 'fogata', arte: s.fogata, x: 400, y: 360, w: 63, h: 63, z: 6, aparece: [caminando, oscuro] },
  {
    id: 'cartel_inicio',
    arte: { claro: a.signpost, oscuro: a.signpostDark },
    x: 500,
    y: 320,
    w: 150,
    h: 150,
    z: 2,
    aparece: [soloNodo(1), enAncla],
  },
  {
    id: 'manantial_fresco',
    arte: s.spring,
    x: 910,
    y: 260,
    w: 200,
    h: 175,
    z: 10,
    aparece: [soloNodo(2), claro, enAncla],
  },
];

// The hiker's frames by appearance option.
const byOption = (pick: (h: (typeof HIKER)['sendero']) => string[]) => ({
  sendero: pick(HIKER.sendero),
  bosque: pick(HIKER.bosque),
  cielo: pick(HIKER.cielo),
});
const walking = byOption((h) => h.walk);
const standing = byOption((h) => [h.idle]);
const sitting = byOption((h) => [h.sit]);
const hiker = { variable: APARIENCIA, w: 106, h: 106, z: 5 };

const PERSONAJES = [
  { id: 'hiker_dia_idle', ...hiker, arte: standing, ruta: [{ x: 420, y: 314 }], aparece: [claro, enAncla] },
  {
    id: 'hiker_dia_walking',
    ...hiker,
    arte: walking,
    arteIdle: standing,
    ruta: [
      { x: 40, y: 314 },
      { x: 250, y: 316 },
      { x: 450, y: 334 },
      { x: 650, y: 306 },
      { x: 850, y: 310 },
      { x: 960, y: 317 },
    ],
    progreso: 'pasos',
    reaccionColision: [{ piezaId: 'mud_puddle_walk', arte: walking }],
    aparece: [claro, caminando],
  },
  { id: 'hiker_idle_noche', ...hiker, arte: standing, ruta: [{ x: 420, y: 314 }], aparece: [oscuro, enAncla] },
  // By night the hiker rests by the campfire between anchors.
  {
    id: 'hiker_sentado_noche',
    ...hiker,
    arte: sitting,
    arteIdle: sitting,
    ruta: [{ x: 500, y: 326 }],
    aparece: [caminando, oscuro],
  },
];

const e = EVENTOS;
const EVENTOS_ESCENA = [
  { id: 'bird', arte: e.bird, peso: 2, entra: 'vuelo', w: 72, h: 72, z: 2, aparece: [desdeInicio, claro] },
  {
    id: 'butterfly',
    arte: e.butterfly,
    peso: 1,
    entra: 'vuelo',
    efecto: 'multicolor',
    w: 48,
    h: 48,
    z: 2,
    aparece: [desdeInicio, claro],
  },
  { id: 'eagle', arte: e.eagle, peso: 1, entra: 'cruza', w: 112, h: 112, z: 2, aparece: [desdeInicio, claro] },
  { id: 'bat', arte: e.bat, peso: 2, entra: 'vuelo', w: 72, h: 72, z: 2, aparece: [desdeInicio, oscuro] },
  { id: 'moth', arte: e.moth, peso: 1, entra: 'vueloerr', w: 48, h: 48, z: 2, aparece: [desdeInicio, oscuro] },
  { id: 'owl', arte: e.owl, peso: 1, entra: 'cruza', w: 96, h: 96, z: 2, aparece: [desdeInicio, oscuro] },
  // Any time, in both schemes, across the hills.
  {
    id: 'deer',
    arte: e.deer,
    peso: 1,
    entra: 'personalizada',
    animacion: 'deer_run_hills',
    duracion: 10000,
    w: 96,
    h: 96,
    z: -1.9,
  },
];

const CLIMA = [
  {
    id: 'estrellas_noche_lejanas',
    tile: ESTRELLAS,
    modo: 'brillo',
    capa: 'atras',
    duracion: 3.4,
    opacity: 0.5,
    aparece: [desdeInicio, oscuro],
  },
  {
    id: 'estrellas_noche',
    tile: ESTRELLAS,
    modo: 'brillo',
    capa: 'atras',
    duracion: 1.8,
    opacity: 0.95,
    aparece: [desdeInicio, oscuro],
  },
];

// --- Styles ---

// Both schemes set the same keys.
const CSS = {
  suave: '#eef7ec',
  borde: '#c8e6c0',
  'fondo-app': '#f4f9ee',
  primario: '#2f9e44',
  inter: '#3f9142',
  'inter-suave': '#e6f4e6',
  'inter-texto': '#276b2e',
  limpio: '#2f9e44',
  texto: '#1a1a1a',
  'texto-sec': '#5c6b58',
  fondo: 'linear-gradient(180deg, transparent 0%, transparent 10%, #74c0fc 30%, #74c0fc 100%)',
  'fondo-anim': 'none',
  'franja-idle': '#2f9e44',
  'toggle-on': '#2f9e44',
  'franja-mask': FRANJA_MASK,
  'franja-top': '0px',
  'franja-left': '0px',
  'franja-bottom': 'auto',
  'franja-width': '100%',
  'franja-height': '140px',
  'franja-z': '-1',
  'franja-opacity': '0.85',
  'composer-color': '#3baf4a',
  'composer-fade': '0%',
  'composer-color-otras': '#74c0fc',
  'composer-fade-otras': '0%',
};

const CSS_DARK: Record<keyof typeof CSS, string> = {
  suave: '#0e1711',
  borde: '#16281c',
  'fondo-app': '#070b09',
  primario: '#51cf66',
  inter: '#5fb86a',
  'inter-suave': '#16302a',
  'inter-texto': '#8fd6a0',
  limpio: '#51cf66',
  texto: '#f0f0ee',
  'texto-sec': '#9aa89e',
  fondo: 'linear-gradient(180deg, transparent 0%, transparent 10%, #15092b 30%, #05020c 55%, #020106 100%)',
  'fondo-anim': 'none',
  'franja-idle': '#51cf66',
  'toggle-on': '#51cf66',
  'franja-mask': FRANJA_MASK,
  'franja-top': '0px',
  'franja-left': '0px',
  'franja-bottom': 'auto',
  'franja-width': '100%',
  'franja-height': '130px',
  'franja-z': '-1',
  'franja-opacity': '0.35',
  'composer-color': '#0f2d15',
  'composer-fade': '0%',
  'composer-color-otras': '#020106',
  'composer-fade-otras': '0%',
};

// The deer's run across the hills, from the right edge to the left.
const ANIMACIONES =
  '@keyframes deer_run_hills {' +
  ' 0% { left: 108%; top: 58%; opacity: 0; }' +
  ' 8% { opacity: 0.95; }' +
  ' 92% { opacity: 0.95; }' +
  ' 100% { left: -12%; top: 58%; opacity: 0; }' +
  ' }';

// Everything but the texts.
export const MONTANA_ESTRUCTURA = {
  formato: 1,
  id: MONTANA_IDENTIDAD.id,
  colores: MONTANA_IDENTIDAD.colores,
  css: CSS,
  cssDark: CSS_DARK,
  animaciones: ANIMACIONES,
  iconos: ICONOS,
  energiaIconos: ENERGIA,
  objetos: OBJETOS,
  anclas: ANCLAS,
  variables: VARIABLES,
  escena: { ancho: 1000, alto: 400, enfoque: true, piezas: PIEZAS, personajes: PERSONAJES, eventos: EVENTOS_ESCENA },
  clima: CLIMA,
  logros: LOGROS,
};

// --- The shape of one language's texts ---

// The interface words the trail renames in every language; English also
// rewords a few descriptions of the story settings.
type VocabularioComun =
  | 'vuro'
  | 'vuro_min'
  | 'sesion'
  | 'terminar'
  | 'arrancar'
  | 'completar'
  | 'cronica'
  | 'viaje'
  | 'logros'
  | 'elige'
  | 'disponible'
  | 'toast_ancla'
  | 'toast_avance'
  | 'notif_diario_cuerpo'
  | 'notif_diario_titulo'
  | 'vm_que_camino'
  | 'vm_invita_ajustes'
  | 'vm_tus_logros'
  | 'logros_titulo'
  | 'viaje_tab_titulo'
  | 'logro_primera_mision';
type VocabularioIngles =
  | VocabularioComun
  | 'tema_instalado_fmt'
  | 'tema_quitado_fmt'
  | 'reset_historia_btn'
  | 'reset_historia_confirm_msg'
  | 'empujon_desc'
  | 'idioma_tema_desc'
  | 'tema_desc';

// The procedural texts' lists: one set of names in English, German,
// Japanese and Korean, names by grammatical gender in Spanish, Portuguese
// and French, so that an article and an adjective always agree.
type ListasNombre = 'lugar' | 'adj' | 'cosa';
type ListasNombrePorGenero = 'lugarM' | 'lugarF' | 'adjM' | 'adjF' | 'cosa';
type ListasRelato = 'apertura' | 'cierre' | 'momento';

interface MontanaTextosBase<Vocabulario extends string, Nombre extends string> extends PackTextos {
  vocabulario: Record<Vocabulario, Texto>;
  objetos: Record<ObjetoId, string>;
  logros: Record<LogroId, string>;
  variables: Record<typeof APARIENCIA, VariableTextos<AparienciaId>>;
  anclas: AnclaTextos[];
  gen: GenTextos<Nombre, ListasRelato>;
}

export type MontanaTextosEn = MontanaTextosBase<VocabularioIngles, ListasNombre>;
export type MontanaTextos = MontanaTextosBase<VocabularioComun, ListasNombre>;
export type MontanaTextosGenero = MontanaTextosBase<VocabularioComun, ListasNombrePorGenero>;
