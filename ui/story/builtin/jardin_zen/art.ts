// The drawings of the zen garden. The large ones (the garden's base, the
// bridge, the moss, the bamboo, the two statues, the schedule band's bamboo)
// are files among the interface files, named by address and loaded only when
// shown; the small ones (icons, objects, scene pieces, visitors, the falling
// leaves, the ripples and the lantern's outline) travel inside the pack as
// data addresses.

import { cssUrl } from '../../svg-address';
import { svgAtViewBoxSize, svgDataAddress } from '../svg-data';

// --- Files ---

import baseJardin from './art/iso_base_jardin.svg?url';
import baseJardinDark from './art/iso_base_jardin-dark.svg?url';
import puente from './art/iso_puente.svg?url';
import puenteDark from './art/iso_puente-dark.svg?url';
import hoja from './art/iso_hoja.svg?url';
import hojaDark from './art/iso_hoja-dark.svg?url';
import bambu from './art/iso_bambu.svg?url';
import bambuDark from './art/iso_bambu-dark.svg?url';
import buda from './art/iso_buda.svg?url';
import budaDark from './art/iso_buda-dark.svg?url';
import jizo from './art/jizo.svg?url';
import jizoDark from './art/jizo-dark.svg?url';
import bambooBg from './art/bamboo_bg.svg?url';

// --- Inline drawings ---

import navInicio from './inline/nav-inicio.svg?raw';
import navTareas from './inline/nav-tareas.svg?raw';
import navEventos from './inline/nav-eventos.svg?raw';
import navCronica from './inline/nav-cronica.svg?raw';
import energiaBaja from './inline/energia-baja.svg?raw';
import energiaMedia from './inline/energia-media.svg?raw';
import energiaAlta from './inline/energia-alta.svg?raw';
import niebla from './inline/niebla.svg?raw';
import objPiedra from './inline/obj-piedra.svg?raw';
import objBambu from './inline/obj-bambu.svg?raw';
import objFarol from './inline/obj-farol.svg?raw';
import objHoja from './inline/obj-hoja.svg?raw';
import objBonsai from './inline/obj-bonsai.svg?raw';
import objPuente from './inline/obj-puente.svg?raw';
import objEstanque from './inline/obj-estanque.svg?raw';
import objPuerta from './inline/obj-puerta.svg?raw';
import torii from './inline/torii.svg?raw';
import piedraMusgo from './inline/piedra-musgo.svg?raw';
import estanque from './inline/estanque.svg?raw';
import koi from './inline/koi.svg?raw';
import bonsaiMaceta from './inline/bonsai-maceta.svg?raw';
import farol from './inline/farol.svg?raw';
import farolDark from './inline/farol-dark.svg?raw';
import arce from './inline/arce.svg?raw';
import lotoPieza from './inline/loto-pieza.svg?raw';
import pajaro1 from './inline/pajaro1.svg?raw';
import pajaro2 from './inline/pajaro2.svg?raw';
import mariposa from './inline/mariposa.svg?raw';
import mariposaDark from './inline/mariposa-dark.svg?raw';
import hojaArce from './inline/hoja-arce.svg?raw';
import hojaArceDark from './inline/hoja-arce-dark.svg?raw';
import sakura from './inline/sakura.svg?raw';
import sakuraDark from './inline/sakura-dark.svg?raw';
import grulla from './inline/grulla.svg?raw';
import grullaDark from './inline/grulla-dark.svg?raw';
import hojasTile from './inline/hojas-tile.svg?raw';
import hojasTileDark from './inline/hojas-tile-dark.svg?raw';
import ondas from './inline/ondas.svg?raw';
import ondasDark from './inline/ondas-dark.svg?raw';
import farolMask from './inline/farol-mask.svg?raw';

const data = svgDataAddress;

// The garden sets no icon for Ajustes: the interface's own stays.
export const ICONOS = {
  inicio: data(navInicio),
  tareas: data(navTareas),
  eventos: data(navEventos),
  cronica: data(navCronica),
};

export const ENERGIA = { baja: data(energiaBaja), media: data(energiaMedia), alta: data(energiaAlta) };

// Where the walker stands on the journey map, and the foliage over what is
// still unexplored.
export const VIAJE_ICONOS = { aqui: jizo, niebla: data(niebla) };

// The garden's 48-pixel line drawings: objects, anchors and generated nodes.
export const DIBUJO = {
  piedra: data(objPiedra),
  bambu: data(objBambu),
  farol: data(objFarol),
  hoja: data(objHoja),
  bonsai: data(objBonsai),
  puente: data(objPuente),
  estanque: data(objEstanque),
  puerta: data(objPuerta),
};

// The statue is an object's picture as well as a scene piece.
export const BUDA = buda;

// The procedural nodes' pictures, the same in every language.
export const GEN_ARTE = [DIBUJO.piedra, DIBUJO.estanque, DIBUJO.bambu, DIBUJO.hoja, DIBUJO.puente];

// Scene pieces, each a pair by scheme; a drawing that serves both schemes is
// given twice.
const both = (svg: string) => {
  const address = data(svg);
  return { claro: address, oscuro: address };
};

export const SCENE = {
  base: { claro: baseJardin, oscuro: baseJardinDark },
  puerta: both(torii),
  piedra: both(piedraMusgo),
  estanque: both(estanque),
  puente: { claro: puente, oscuro: puenteDark },
  musgo: { claro: hoja, oscuro: hojaDark },
  bambu: { claro: bambu, oscuro: bambuDark },
  koi: both(koi),
  bonsai: both(bonsaiMaceta),
  farol: { claro: data(farol), oscuro: data(farolDark) },
  estaciones: both(arce),
  jizo: { claro: jizo, oscuro: jizoDark },
  loto: both(lotoPieza),
  buda: { claro: buda, oscuro: budaDark },
};

// The visitors of the scene. The birds have no night form, so they only fly
// by day.
export const EVENTOS = {
  pajaro1: { claro: data(pajaro1) },
  pajaro2: { claro: data(pajaro2) },
  mariposa: { claro: data(mariposa), oscuro: data(mariposaDark) },
  hojaArce: { claro: data(hojaArce), oscuro: data(hojaArceDark) },
  sakura: { claro: data(sakura), oscuro: data(sakuraDark) },
  grulla: { claro: data(grulla), oscuro: data(grullaDark) },
};

export const HOJAS = { tile: data(hojasTile), tileDark: data(hojasTileDark) };

// The background layer repeats its image at the image's own size, and a
// drawing with only a view box has none: it would be stretched over the whole
// page. So the ripple tile is given its size where it is used.
const tile = (svg: string) => cssUrl(data(svgAtViewBoxSize(svg)));
export const ONDAS = { claro: tile(ondas), oscuro: tile(ondasDark) };

// Masks, as style values: the schedule band is cut out of bamboo, the glow
// above the composer out of a stone lantern.
export const FRANJA_MASK = cssUrl(bambooBg);
export const LLAMA_MASK = cssUrl(data(farolMask));
