// What the root frame keeps and publishes on the page: the scheme and the
// slot's tint, the title bar's colour, the schedule band, the ambient
// animations' pause, the capture bar's height, what follows the interface
// clock, and what it loads and listens to from the start. The frame's script
// makes one and connects it; every part ends when the frame goes.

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
import { currentSlot } from '$planning/horarios';
import { horariosState, loadHorarios, updateActual } from '$planning/horarios-state.svelte';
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
  nextSlot,
  parseHex,
  storyMap,
  tintProperties,
  titlebarColor,
} from './tint';

// A web view without idle callbacks waits a moment instead.
const whenIdle = (run: () => void) =>
  typeof requestIdleCallback === 'function' ? requestIdleCallback(run, { timeout: 3000 }) : setTimeout(run, 1000);

export class FrameState {
  private readonly darkQuery = window.matchMedia('(prefers-color-scheme: dark)');
  private readonly desktop = !isMobilePlatform();
  systemDark = $state(this.darkQuery.matches);
  pageVisible = $state(document.visibilityState === 'visible');
  ambientIdle = $state(false);
  // The last height while the bar is away.
  composerHeight = $state(84);

  private readonly scheme = $derived(pageScheme(temaState, this.systemDark));
  readonly dark = $derived(this.scheme.dark);
  readonly map = $derived(storyMap(temaState.actual, this.dark));
  readonly slot = $derived(currentSlot(horariosState.horarios, interfaceClock.minuteOfDay, interfaceClock.weekday));
  readonly slotColor = $derived(this.slot && this.slot.color ? this.slot.color : null);
  readonly accent = $derived(
    defaultAccent(
      this.dark,
      { claro: uiState.acentoDefaultClaro, oscuro: uiState.acentoDefaultOscuro },
      temaState.actual,
    ),
  );

  // From the frame's script, once.
  connect(): void {
    this.followClock();
    this.tintPage();
    this.showBand();
    this.colourTitlebar();
    this.pauseAmbient();
    $effect(() => setRootStyle('--composer-h', this.composerHeight + 'px'));
  }

  // The capture bar's measure, as an action on it.
  readonly measureComposer = (el: HTMLElement) => {
    const watch = new ResizeObserver(() => {
      if (el.offsetHeight > 0) this.composerHeight = el.offsetHeight;
    });
    watch.observe(el);
    return { destroy: () => watch.disconnect() };
  };

  private followClock(): void {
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

  // Also the story engine's re-apply listener: the engine writes the story's
  // properties first and calls this right after, so the tinted values stay.
  private tinted = false;
  readonly applyTint = () => {
    const story = temaState.actual;
    const r = tintProperties({
      slotColor: this.slotColor,
      defaultAccent: this.accent,
      background: baseBackground(this.scheme.ground),
      surface: baseSurface(this.scheme.ground),
      story,
      dark: this.dark,
      resolve: (v) => storyStyleValue(v, story),
    });
    // The first colour is there from the first frame; later ones (a slot
    // starting, another story) fade in.
    document.body.style.transition = this.tinted ? 'background-color 1.2s linear' : 'none';
    document.body.style.backgroundColor = r.appBg;
    this.tinted = true;
    setRootProperties({ '--app-bg': r.appBg, '--app-suave': r.appSuave });
    setRootProperties(r.tema);
  };

  private tintPage(): void {
    $effect(this.applyTint);
  }

  // The band's first colour shows at once; later changes fade over 1.5 s.
  private showBand(): void {
    let shown = false;
    $effect(() => {
      const now = interfaceClock.minuteOfDay;
      const band = bandColor(
        this.slotColor && this.slot ? this.slot : null,
        nextSlot(horariosState.horarios, now, interfaceClock.weekday),
        now,
      );
      if (!shown) {
        shown = true;
        setRootStyle('--franja-dur', '0s');
        setTimeout(() => setRootStyle('--franja-dur', '1.5s'), 50);
      }
      setRootStyle('--franja-color', franjaColor(band));
      setRootStyle('--horario-color', horarioColor(this.slotColor, this.map));
    });
  }

  private colourTitlebar(): void {
    $effect(() => {
      if (!this.desktop) return;
      const color = titlebarColor(baseBackground(this.scheme.ground), this.slotColor);
      if (parseHex(color)) invoke('set_titlebar_color', { color }).catch(() => {});
    });
  }

  private pauseAmbient(): void {
    $effect(() => {
      const paused = !this.pageVisible || this.ambientIdle || !uiState.fondoAnimado;
      document.documentElement.classList.toggle('pausa-ambiente', paused);
      ambient.paused = paused;
    });
  }

  private readonly onVisibility = () => {
    this.pageVisible = document.visibilityState === 'visible';
    if (!this.pageVisible) return;
    this.systemDark = this.darkQuery.matches;
    void loadDayEnergy();
  };

  private readonly onSchemeChange = (e: MediaQueryListEvent) => {
    this.systemDark = e.matches;
  };

  // What the frame loads and listens to from its first frame: the stories and
  // the gamification, the day's data, the stored preferences, the clock, the
  // ambient idle watch, the window's visibility and scheme, and the automatic
  // sync. Called once the frame's other parts are connected.
  start(): void {
    onMount(() => {
      setRootStyle('--random', String(Math.random()));
      setReapplyListener(this.applyTint);
      void Promise.allSettled([initTemas(), refreshGamification()]).then(() => {
        uiState.storyStarted = true;
        // In the language now known, once the first screen is drawn.
        whenIdle(() => prepareDateFormats(idiomaActual()));
      });
      void loadDayEnergy();
      loadHorarios().catch(() => {});
      takeSharedText().catch(() => {});
      const clock = setInterval(() => tickClock(), CLOCK_PERIOD_MS);
      const stopAmbient = watchIdle(
        window,
        () => (this.ambientIdle = true),
        AMBIENT_IDLE_MS,
        globalThis,
        AMBIENT_EVENTS,
        () => (this.ambientIdle = false),
      );
      void readPreferences();
      document.addEventListener('visibilitychange', this.onVisibility);
      // Now, every 15 minutes and on each return to the window; its listener
      // comes after the frame's own so the other refreshes go first.
      const stopAutoSync = startAutoSync();
      this.darkQuery.addEventListener('change', this.onSchemeChange);
      return () => {
        stopAutoSync();
        clearInterval(clock);
        stopAmbient();
        document.removeEventListener('visibilitychange', this.onVisibility);
        this.darkQuery.removeEventListener('change', this.onSchemeChange);
        setReapplyListener(null);
      };
    });
  }
}

async function readPreferences() {
  const read = (key: string) => getSetting(key).catch(() => null);
  getSetting('fondo_animado').then(
    (v) => (uiState.fondoAnimado = fondoAnimadoFrom(v)),
    () => {},
  );
  await readAccents(uiState, read);
}
