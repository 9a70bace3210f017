// The drawings of the mountain trail. The large ones (the hiker, the
// landscape bands and props, the spring, the star tile) are files among the
// interface files, named by address and loaded only when shown, and so are
// the animals that cross the scene now and then (none shows at start); the
// other small ones (icons, objects, anchors, sky pieces) travel inside the
// pack as data addresses.

import { cssUrl } from '../../svg-address';
import { svgDataAddress } from '../svg-data';

// --- Files ---

import hiker1 from './art/hiker-1.svg?url';
import hiker2 from './art/hiker-2.svg?url';
import hiker3 from './art/hiker-3.svg?url';
import hikerIdle from './art/hiker-idle.svg?url';
import hikerSit from './art/hiker-sit.svg?url';
import hiker1Bosque from './art/hiker-1-bosque.svg?url';
import hiker2Bosque from './art/hiker-2-bosque.svg?url';
import hiker3Bosque from './art/hiker-3-bosque.svg?url';
import hiker4Bosque from './art/hiker-4-bosque.svg?url';
import hikerIdleBosque from './art/hiker-idle-bosque.svg?url';
import hikerSitBosque from './art/hiker-sit-bosque.svg?url';
import hiker1Cielo from './art/hiker-1-cielo.svg?url';
import hiker2Cielo from './art/hiker-2-cielo.svg?url';
import hiker3Cielo from './art/hiker-3-cielo.svg?url';
import hiker4Cielo from './art/hiker-4-cielo.svg?url';
import hikerIdleCielo from './art/hiker-idle-cielo.svg?url';
import hikerSitCielo from './art/hiker-sit-cielo.svg?url';
import spring from './art/spring.svg?url';
import estrellas from './art/estrellas.svg?url';
import bird from './art/bird.svg?url';
import butterfly from './art/butterfly.svg?url';
import eagle from './art/eagle.svg?url';
import bat from './art/bat.svg?url';
import moth from './art/moth.svg?url';
import owl from './art/owl.svg?url';
import deer from './art/deer.svg?url';

import band0 from './art/band-0.svg?url';
import band1 from './art/band-1.svg?url';
import band2 from './art/band-2.svg?url';
import band3 from './art/band-3.svg?url';
import band0Noche from './art/band-0-noche.svg?url';
import band1Noche from './art/band-1-noche.svg?url';
import band2Noche from './art/band-2-noche.svg?url';
import band3Noche from './art/band-3-noche.svg?url';
import rockySlope from './art/rocky-slope.svg?url';
import rockyTrail from './art/rocky-trail.svg?url';
import rockyTrailNoche from './art/rocky-trail-noche.svg?url';
import forkTrail from './art/fork-trail.svg?url';
import forkPines from './art/fork-pines.svg?url';
import pinesTall from './art/pines-tall.svg?url';
import pinesGiant from './art/pines-giant.svg?url';
import pathCreek from './art/path-creek.svg?url';
import pathRocks from './art/path-rocks.svg?url';
import propBridge from './art/prop-bridge.svg?url';
import propCabin from './art/prop-cabin.svg?url';
import propGrove from './art/prop-grove.svg?url';
import propCreek from './art/prop-creek.svg?url';
import propRope from './art/prop-rope.svg?url';
import propTent from './art/prop-tent.svg?url';
import propLookout from './art/prop-lookout.svg?url';
import propMeadow from './art/prop-meadow.svg?url';
import propTunnel from './art/prop-tunnel.svg?url';
import propBoulders from './art/prop-boulders.svg?url';
import propFirstaid from './art/prop-firstaid.svg?url';
import propWaterfall from './art/prop-waterfall.svg?url';
import propEagle from './art/prop-eagle.svg?url';
import propSummit from './art/prop-summit.svg?url';

// --- Inline drawings ---

import navInicio from './inline/nav-inicio.svg?raw';
import navTareas from './inline/nav-tareas.svg?raw';
import navEventos from './inline/nav-eventos.svg?raw';
import navCronica from './inline/nav-cronica.svg?raw';
import navAjustes from './inline/nav-ajustes.svg?raw';
import energiaAlta from './inline/energia-alta.svg?raw';
import energiaMedia from './inline/energia-media.svg?raw';
import energiaBaja from './inline/energia-baja.svg?raw';
import objWhistle from './inline/obj-whistle.svg?raw';
import objWalkingstick from './inline/obj-walkingstick.svg?raw';
import objSleepingbag from './inline/obj-sleepingbag.svg?raw';
import anclaSignpost from './inline/ancla-signpost.svg?raw';
import anclaSignpostDark from './inline/ancla-signpost-dark.svg?raw';
import anclaPine from './inline/ancla-pine.svg?raw';
import anclaBoulder from './inline/ancla-boulder.svg?raw';
import anclaBridge from './inline/ancla-bridge.svg?raw';
import anclaCabin from './inline/ancla-cabin.svg?raw';
import anclaTent from './inline/ancla-tent.svg?raw';
import genCairn from './inline/gen-cairn.svg?raw';
import genMeadow from './inline/gen-meadow.svg?raw';
import franjaMask from './inline/franja-mask.svg?raw';
import forkSign from './inline/fork-sign.svg?raw';
import mudPuddle from './inline/mud-puddle.svg?raw';
import mudSplash from './inline/mud-splash.svg?raw';
import sol from './inline/sol.svg?raw';
import luna from './inline/luna.svg?raw';
import fogata from './inline/fogata.svg?raw';
import fogataHalo from './inline/fogata-halo.svg?raw';

const data = svgDataAddress;

export const ICONOS = {
  inicio: data(navInicio),
  tareas: data(navTareas),
  eventos: data(navEventos),
  cronica: data(navCronica),
  ajustes: data(navAjustes),
};

export const ENERGIA = { alta: data(energiaAlta), media: data(energiaMedia), baja: data(energiaBaja) };

export const OBJETO_ARTE = {
  whistle: data(objWhistle),
  walkingstick: data(objWalkingstick),
  sleepingbag: data(objSleepingbag),
};

export const ANCLA_ARTE = {
  signpost: data(anclaSignpost),
  signpostDark: data(anclaSignpostDark),
  pine: data(anclaPine),
  boulder: data(anclaBoulder),
  bridge: data(anclaBridge),
  cabin: data(anclaCabin),
  tent: data(anclaTent),
};

// The procedural nodes' pictures, the same in every language.
export const GEN_ARTE = [
  ANCLA_ARTE.pine,
  data(genCairn),
  ANCLA_ARTE.signpost,
  ANCLA_ARTE.bridge,
  spring,
  data(genMeadow),
];

// The schedule band's mask, as a style value.
export const FRANJA_MASK = cssUrl(data(franjaMask));

// The hiker by appearance option.
export const HIKER = {
  sendero: { walk: [hiker1, hiker2, hiker3], idle: hikerIdle, sit: hikerSit },
  bosque: {
    walk: [hiker1Bosque, hiker2Bosque, hiker3Bosque, hiker4Bosque],
    idle: hikerIdleBosque,
    sit: hikerSitBosque,
  },
  cielo: { walk: [hiker1Cielo, hiker2Cielo, hiker3Cielo, hiker4Cielo], idle: hikerIdleCielo, sit: hikerSitCielo },
};

// The four landscape bands, far to near, by day and by night.
export const BANDS = [band0, band1, band2, band3];
export const BANDS_NOCHE = [band0Noche, band1Noche, band2Noche, band3Noche];

export const SCENE = {
  rockySlope,
  rockyTrail,
  rockyTrailNoche,
  forkTrail,
  forkPines,
  forkSign: data(forkSign),
  pathCreek,
  pathRocks,
  pinesTall,
  pinesGiant,
  mudPuddle: data(mudPuddle),
  mudSplash: data(mudSplash),
  propBridge,
  propCabin,
  propGrove,
  propCreek,
  propRope,
  propTent,
  propLookout,
  propMeadow,
  propTunnel,
  propBoulders,
  propFirstaid,
  propWaterfall,
  propEagle,
  propSummit,
  sol: data(sol),
  luna: data(luna),
  fogata: data(fogata),
  fogataHalo: data(fogataHalo),
  spring,
};

export const EVENTOS = { bird, butterfly, eagle, bat, moth, owl, deer };

export const ESTRELLAS = estrellas;
