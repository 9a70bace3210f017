// What the root frame keeps and publishes on the page: the scheme and the
// slot's tint, the title bar's colour, the schedule band, the ambient
// animations' pause, the capture bar's height, what follows the interface
// clock, and what it loads and listens to from the start. The frame's script
// connects it once; every part ends when the frame goes.

import { onMount, untrack } from 'svelte';
import { ambient } from '$base/ambient.svelte';
import { CLOCK_PERIOD_MS, interfaceClock, tickClock } from '$base/clock.svelte';
import { AMBIENT_EVENTS, AMBIENT_IDLE_MS, watchIdle } from '$base/idle';
import { invoke, isMobilePlatform } from '$base/invoke';
import { getSetting } from '$base/settings';
import { idiomaActual } from '$base/texts';
import { uiState } from '$base/ui-state.svelte';
import { initTemas, refreshGamification, setReapplyListener, setRootStyle, storyStyleValue, temaState } from '$story';
import { autoPostpone } from '$planning/auto-postpone';
import { loadDayEnergy } from '$planning/day-energy';
import { prepareDateFormats } from '$planning/dates';
import { engineState } from '$planning/engine.svelte';
import { engineMirror } from '$planning/engine-mirror';
import { takeSharedText } from '$planning/events/shared-text';
import { currentSlot, nextSlot } from '$planning/horarios';
import { horariosRead, horariosState, updateActual } from '$planning/horarios-state.svelte';
import { startAutoSync } from '$settings/auto-sync';
import { clockProperties } from './clock';
import { setRootProperties } from './root';
import { pageScheme } from './scheme';
import { fondoAnimadoFrom, readAccents } from './settings';
import {
  bandColor,
  baseBackground,
  baseSurface,
  defaultAccent,
  franjaColor,
  horarioColor,
  parseHex,
  storyMap,
  tintProperties,
  titlebarColor,
} from './tint';

// A web view without idle callbacks waits a moment instead.
const whenIdle = (run: () => void) =>
  typeof requestIdleCallback === 'function' ? requestIdleCallback(run, { timeout: 3000 }) : setTimeout(run, 1000);

export interface Frame {
  // The story's style map in the scheme in force.
  readonly map: Record<string, string>;
  // The capture bar's measure, as an action on it.
  measureComposer(el: HTMLElement): { destroy(): void };
  // What the frame loads and listens to from its first frame; called once
  // the frame's other parts are connected.
  start(): void;
}

// From the frame's script, once.
export function connectFrame(): Frame {
  const darkQuery = window.matchMedia('(prefers-color-scheme: dark)');
  let systemDark = $state(darkQuery.matches);
  let pageVisible = $state(document.visibilityState === 'visible');
  let ambientIdle = $state(false);
  // The last height while the bar is away.
  let composerHeight = $state(84);

  const scheme = $derived(pageScheme(temaState, systemDark));
  const dark = $derived(scheme.dark);
  const map = $derived(storyMap(temaState.actual, dark));
  const slot = $derived(currentSlot(horariosState.horarios, interfaceClock.minuteOfDay, interfaceClock.weekday));
  const slotColor = $derived(slot && slot.color ? slot.color : null);
  const accent = $derived(
    defaultAccent(dark, { claro: uiState.acentoDefaultClaro, oscuro: uiState.acentoDefaultOscuro }, temaState.actual),
  );

  // Also the story engine's re-apply listener: the engine writes the story's
  // properties first and calls this right after, so the tinted values stay.
  let tinted = false;
  function applyTint() {
    const story = temaState.actual;
    const r = tintProperties({
      slotColor,
      defaultAccent: accent,
      background: baseBackground(scheme.ground),
      surface: baseSurface(scheme.ground),
      story,
      dark,
      resolve: (v) => storyStyleValue(v, story),
      // The story engine has set the scheme's class by now, and a key the
      // story leaves out is not on the root element's own style.
      shellColour: (property) => getComputedStyle(document.documentElement).getPropertyValue(property).trim() || null,
    });
    // The first colour is there from the first frame; later ones (a slot
    // starting, another story) fade in.
    document.body.style.transition = tinted ? 'background-color 1.2s linear' : 'none';
    document.body.style.backgroundColor = r.appBg;
    tinted = true;
    setRootProperties({ '--app-bg': r.appBg, '--app-suave': r.appSuave });
    setRootProperties(r.tema);
  }

  // The band's first colour shows at once; later changes fade over 1.5 s.
  function showBand() {
    let shown = false;
    $effect(() => {
      const now = interfaceClock.minuteOfDay;
      const band = bandColor(
        slotColor && slot ? slot : null,
        nextSlot(horariosState.horarios, now, interfaceClock.weekday),
        now,
      );
      if (!shown) {
        shown = true;
        setRootStyle('--franja-dur', '0s');
        setTimeout(() => setRootStyle('--franja-dur', '1.5s'), 50);
      }
      setRootStyle('--franja-color', franjaColor(band));
      setRootStyle('--horario-color', horarioColor(slotColor, map));
    });
  }

  function colourTitlebar() {
    if (isMobilePlatform()) return;
    // The scheme is worked out anew as the story loads; the bar hears only of a new colour.
    let sent: string | null = null;
    $effect(() => {
      const color = titlebarColor(baseBackground(scheme.ground), slotColor);
      if (!parseHex(color) || color === sent) return;
      sent = color;
      invoke('set_titlebar_color', { color }).catch(() => {});
    });
  }

  function pauseAmbient() {
    $effect(() => {
      const paused = !pageVisible || ambientIdle || !uiState.fondoAnimado;
      document.documentElement.classList.toggle('pausa-ambiente', paused);
      ambient.paused = paused;
    });
  }

  function onVisibility() {
    pageVisible = document.visibilityState === 'visible';
    if (!pageVisible) return;
    systemDark = darkQuery.matches;
    void loadDayEnergy();
  }

  function onSchemeChange(e: MediaQueryListEvent) {
    systemDark = e.matches;
  }

  function start() {
    onMount(() => {
      setRootStyle('--random', String(Math.random()));
      setReapplyListener(applyTint);
      void Promise.allSettled([initTemas(), refreshGamification()]).then(() => {
        uiState.storyStarted = true;
        // In the language now known, once the first screen is drawn.
        whenIdle(() => prepareDateFormats(idiomaActual()));
      });
      void loadDayEnergy();
      // The screen under the frame mounts first and may have asked already.
      void horariosRead();
      takeSharedText().catch(() => {});
      const clock = setInterval(() => tickClock(), CLOCK_PERIOD_MS);
      const stopAmbient = watchIdle(
        window,
        () => (ambientIdle = true),
        AMBIENT_IDLE_MS,
        globalThis,
        AMBIENT_EVENTS,
        () => (ambientIdle = false),
      );
      void readPreferences();
      document.addEventListener('visibilitychange', onVisibility);
      // Now, every 15 minutes and on each return to the window; its listener
      // comes after the frame's own so the other refreshes go first.
      const stopAutoSync = startAutoSync();
      darkQuery.addEventListener('change', onSchemeChange);
      return () => {
        stopAutoSync();
        clearInterval(clock);
        stopAmbient();
        document.removeEventListener('visibilitychange', onVisibility);
        darkQuery.removeEventListener('change', onSchemeChange);
        setReapplyListener(null);
      };
    });
  }

  followClock();
  $effect(applyTint);
  showBand();
  colourTitlebar();
  pauseAmbient();
  $effect(() => setRootStyle('--composer-h', composerHeight + 'px'));

  return {
    get map() {
      return map;
    },
    measureComposer(el) {
      const watch = new ResizeObserver(() => {
        if (el.offsetHeight > 0) composerHeight = el.offsetHeight;
      });
      watch.observe(el);
      return { destroy: () => watch.disconnect() };
    },
    start,
  };
}

function followClock() {
  $effect(() => updateActual(interfaceClock));

  // Tasks of a slot that has ended are put off, once at start and at every
  // new minute; a run still going when the minute moves is not doubled.
  $effect(() => {
    const at = {
      minuteOfDay: interfaceClock.minuteOfDay,
      today: interfaceClock.today,
      weekday: interfaceClock.weekday,
    };
    untrack(() => void autoPostpone(at));
  });

  $effect(() => {
    void engineState.phase;
    void engineState.task;
    untrack(engineMirror);
  });

  $effect(() => setRootProperties(clockProperties(interfaceClock)));
}

async function readPreferences() {
  const read = (key: string) => getSetting(key).catch(() => null);
  getSetting('fondo_animado').then(
    (v) => (uiState.fondoAnimado = fondoAnimadoFrom(v)),
    () => {},
  );
  await readAccents(uiState, read);
}
