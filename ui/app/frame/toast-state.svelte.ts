// The reward toast shows only after an award, and an award follows the
// user's own input (finishing a task, a focus round started by a click) or a
// sync: its script comes with the first input or the first flash, whichever
// is sooner, so the first screen does not wait for it, and its live region is
// in place before the award it announces.

import { onMount, untrack } from 'svelte';
import { lazyComponent } from '$base/lazy.svelte';
import { gamificationState } from '$story';

const FIRST_INPUT = ['pointerdown', 'keydown', 'touchstart'] as const;

export interface LazyToast {
  readonly current: (typeof import('$story/RewardToast.svelte'))['default'] | null;
  // The flash count when the frame started, for the toast to follow from.
  readonly desde: number;
}

// From the frame's script, once.
export function lazyRewardToast(): LazyToast {
  const toast = lazyComponent(() => import('$story/RewardToast.svelte'));
  const desde = untrack(() => gamificationState.flashSeq);
  // A failed fetch is tried again at the next flash.
  const load = () => void toast.load().catch(() => {});

  onMount(() => {
    const stop = () => {
      for (const name of FIRST_INPUT) window.removeEventListener(name, first, true);
    };
    const first = () => {
      stop();
      load();
    };
    for (const name of FIRST_INPUT) window.addEventListener(name, first, { capture: true, passive: true });
    return stop;
  });
  $effect(() => {
    if (gamificationState.flashSeq !== desde) load();
  });

  return {
    get current() {
      return toast.current;
    },
    desde,
  };
}
